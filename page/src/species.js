// Species, shine, phase and mood of a pet, derived afresh from its record.
// Nothing here is cached: every window must derive the same pet from the same record.

export const commonSpecies = [
  'ember', 'sprout', 'puddle', 'spark', 'boulder',
  'breeze', 'moth', 'grub', 'glitch', 'beacon',
];

export const rareSpecies = ['spindle', 'quill', 'hush', 'squall', 'anvil', 'dart', 'mimic'];

// Sub-agent types with a fixed species; keys match exactly, case included.
export const typeSpecies = new Map([
  ['Explore', 'breeze'],
  ['Plan', 'spark'],
  ['general-purpose', 'boulder'],
  ['code-reviewer', 'puddle'],
  ['claude-code-guide', 'beacon'],
  ['statusline-setup', 'glitch'],
]);

export const movingMoods = new Set(['working', 'spiral']);

// djb2 over code points. Only the low 31 bits are kept, so 32-bit wrap-around
// gives the same result as the 64-bit form.
export function seedHash(text) {
  let h = 5381;
  for (const ch of text) {
    h = (Math.imul(h, 33) + ch.codePointAt(0)) >>> 0;
  }
  return h & 0x7fffffff;
}

export function isRare(seed) {
  return seedHash('rare' + seed) % 64 === 0;
}

export function isShiny(seed) {
  return seedHash('shiny' + seed) % 40 === 0;
}

export function speciesFor(type, seed) {
  if (type === 'chat') {
    return isRare(seed)
      ? rareSpecies[seedHash('which' + seed) % 7]
      : commonSpecies[seedHash('species' + seed) % 10];
  }
  return typeSpecies.get(type) ?? commonSpecies[seedHash(type) % 10];
}

// Steps once per code point but feeds in its first UTF-16 unit (the leading
// surrogate outside the BMP); reduced after every step so it stays exact.
export function seedPhase(seed) {
  let acc = 0;
  for (const ch of seed) {
    acc = (acc * 31 + ch.charCodeAt(0)) % 1000;
  }
  return (acc / 1000) * Math.PI * 2;
}

export function moodOf(agent) {
  if (agent.thrash !== '') return 'spiral';
  if (agent.flag.startsWith('exit:')) return 'exiting';
  if (agent.flag === 'alert') return 'alert';
  if (agent.type === 'chat' && agent.flag === 'wait') return 'waiting';
  return 'working';
}
