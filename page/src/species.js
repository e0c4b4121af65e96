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
  return hashAfter(5381, text);
}

// Runs every frame for every pet: an index loop over the code points, so that no iterator or
// concatenated text is made. `h` is the running 32-bit value, so a prefix and a seed hash
// exactly as the two texts joined.
function continueHash(h, text) {
  for (let i = 0; i < text.length; i++) {
    const point = text.codePointAt(i);
    if (point > 0xffff) i++;
    h = (Math.imul(h, 33) + point) >>> 0;
  }
  return h;
}

// The hash of a prefix joined to `text`, from the prefix's running value.
function hashAfter(prefixHash, text) {
  return continueHash(prefixHash, text) & 0x7fffffff;
}

// The running values of the fixed prefixes, worked out once.
const rareHash = continueHash(5381, 'rare');
const shinyHash = continueHash(5381, 'shiny');
const whichHash = continueHash(5381, 'which');
const speciesHash = continueHash(5381, 'species');

export function isRare(seed) {
  return hashAfter(rareHash, seed) % 64 === 0;
}

export function isShiny(seed) {
  return hashAfter(shinyHash, seed) % 40 === 0;
}

export function speciesFor(type, seed) {
  if (type === 'chat') {
    return isRare(seed)
      ? rareSpecies[hashAfter(whichHash, seed) % 7]
      : commonSpecies[hashAfter(speciesHash, seed) % 10];
  }
  return typeSpecies.get(type) ?? commonSpecies[seedHash(type) % 10];
}

// Steps once per code point but feeds in its first UTF-16 unit (the leading
// surrogate outside the BMP); reduced after every step so it stays exact.
export function seedPhase(seed) {
  let acc = 0;
  for (let i = 0; i < seed.length; i++) {
    const unit = seed.charCodeAt(i);
    if (seed.codePointAt(i) > 0xffff) i++;
    acc = (acc * 31 + unit) % 1000;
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
