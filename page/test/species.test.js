import { describe, expect, test } from 'vitest';
import { seedHash, isRare, isShiny, speciesFor, seedPhase, moodOf, typeSpecies, commonSpecies } from '../src/species.js';
import fixture from '../public/fixture.json';

describe('seedHash', () => {
  test.each([
    ['', 5381],
    ['a', 177670],
    ['abc', 193485963],
    ['p:api', 269169161],
    ['\u00e9', 177806],
    ['\u{1F600}', 306085],
  ])('%j hashes to %i', (text, hash) => {
    expect(seedHash(text)).toBe(hash);
  });

  test('wraps like 64-bit arithmetic on long texts and stays within 31 bits', () => {
    const text = 'x'.repeat(200) + '\u{1F600}é';
    let h = 5381n;
    for (const ch of text) h = (h * 33n + BigInt(ch.codePointAt(0))) % (1n << 64n);
    expect(seedHash(text)).toBe(Number(h & 0x7fffffffn));
  });

  // The hash steps over code points: a surrogate pair is one step, a lone surrogate one of its own.
  test.each([['\ud83d'], ['x\ude00y'], ['\ude00\ud83d'], ['a\ud83d\ude00\ud83d']])(
    'lone surrogates in %j hash as the code points a string iterator yields', (text) => {
      let h = 5381;
      for (const ch of text) h = (Math.imul(h, 33) + ch.codePointAt(0)) >>> 0;
      expect(seedHash(text)).toBe(h & 0x7fffffff);
    });

  test('neighbouring ids give neighbouring rarity remainders', () => {
    expect(['chat-a', 'chat-b', 'chat-c', 'chat-d', 'chat-e'].map((id) => seedHash('rare' + id) % 64))
      .toEqual([61, 62, 63, 0, 1]);
  });
});

describe('speciesFor', () => {
  test.each([
    ['chat', 'p:api', 'grub'],
    ['chat', 'p:web', 'breeze'],
    ['chat', 'p:store', 'glitch'],
    ['chat', 'p:sdk-x', 'dart'],
    ['chat', 'chat-d', 'mimic'],
    ['Explore', 'anything', 'breeze'],
    ['Explore', 'p:sdk-x', 'breeze'],
    ['explore', 'x', 'puddle'],
    ['Bash', 'x', 'beacon'],
    ['', 'x', 'sprout'],
    ['Chat', 'p:sdk-x', commonSpecies[seedHash('Chat') % 10]],
  ])('type %j, seed %j -> %s', (type, seed, species) => {
    expect(speciesFor(type, seed)).toBe(species);
  });

  test('every fixed sub-agent type maps to its species and only to a common one', () => {
    expect([...typeSpecies]).toEqual([
      ['Explore', 'breeze'], ['Plan', 'spark'], ['general-purpose', 'boulder'],
      ['code-reviewer', 'puddle'], ['claude-code-guide', 'beacon'], ['statusline-setup', 'glitch'],
    ]);
    for (const [type, species] of typeSpecies) {
      expect(speciesFor(type, 'p:sdk-x')).toBe(species);
      expect(commonSpecies).toContain(species);
    }
  });

  test('a rare seed gives no rare species to a sub-agent', () => {
    expect(isRare('p:sdk-x')).toBe(true);
    expect(commonSpecies).toContain(speciesFor('general', 'p:sdk-x'));
  });
});

describe('rarity and shine', () => {
  test.each([
    ['p:api', 4], ['p:web', 32], ['p:store', 23], ['p:sdk-x', 17], ['sub-1', 32],
  ])('%s does not shine (remainder %i)', (seed, remainder) => {
    expect(seedHash('shiny' + seed) % 40).toBe(remainder);
    expect(isShiny(seed)).toBe(false);
  });

  test('chat-s shines and is not rare', () => {
    expect(isShiny('chat-s')).toBe(true);
    expect(isRare('chat-s')).toBe(false);
  });

  test('the sample list has exactly one rare agent, the dart of sdk-x, and none that shines', () => {
    const rare = fixture.filter((a) => a.type === 'chat' && isRare(a.seed));
    expect(rare.map((a) => [a.id, speciesFor(a.type, a.seed), a.flag])).toEqual([['chat-d', 'dart', 'wait']]);
    expect(fixture.some((a) => isShiny(a.seed))).toBe(false);
  });
});

describe('seedPhase', () => {
  test.each([
    ['', 0],
    ['a', 97],
    ['p:api', 24],
    ['p:web', 818],
    ['\u{1F600}', 357],
    ['a\u{1F600}', 364],
    ['\ud83d', 0xd83d % 1000],
    ['\ude00\ud83d', (0xde00 * 31 + 0xd83d) % 1000],
  ])('%j has T = %i', (seed, T) => {
    expect(seedPhase(seed)).toBe((T / 1000) * Math.PI * 2);
  });

  test('matches the quoted radians', () => {
    expect(seedPhase('a')).toBeCloseTo(0.609469, 6);
    expect(seedPhase('p:web')).toBeCloseTo(5.139646, 6);
    expect(seedPhase('\u{1F600}')).toBeCloseTo(2.243097, 6);
  });
});

describe('moodOf', () => {
  const agent = (fields) => ({ type: 'chat', flag: '', thrash: '', ask: '', ...fields });
  test.each([
    [{ thrash: 'stuck', flag: 'alert' }, 'spiral'],
    [{ flag: 'exit:' }, 'exiting'],
    [{ flag: 'exit:success' }, 'exiting'],
    [{ flag: 'alert' }, 'alert'],
    [{ flag: 'Alert' }, 'working'],
    [{ flag: 'wait' }, 'waiting'],
    [{ flag: 'wait', type: 'Explore' }, 'working'],
    [{ flag: 'wait', ask: 'Bash' }, 'waiting'],
    [{ ask: 'Bash' }, 'working'],
    [{}, 'working'],
  ])('%j -> %s', (fields, mood) => {
    expect(moodOf(agent(fields))).toBe(mood);
  });
});
