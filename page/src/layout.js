// Row layout along the window's bottom edge and the pose of each pet at an instant.
import { moodOf, seedPhase, movingMoods } from './species.js';

export const baseHeight = 92;
export const childScale = 0.62;
export const spriteAspect = 640 / 440;
export const hangTop = 74;
export const floorMargin = 0;
export const rowLimit = 12;

const maxSpacing = 1.15 * baseHeight;
const maxRoom = 160;
const maxWanderAmplitude = 120;
export const bobSpecies = new Set(['spark', 'moth', 'glitch']);

export function layoutRow(agents, width) {
  const candidates = agents.slice(0, rowLimit);
  const roots = candidates.filter((a) => a.parent === '');
  const slot = width / Math.max(1, roots.length);
  const row = [];
  roots.forEach((root, i) => {
    const centre = slot * (i + 0.5);
    const children = candidates.filter((a) => a.parent === root.id);
    const n = children.length + 1;
    const spacing = Math.min(maxSpacing, slot / n);
    const first = centre - (spacing * (n - 1)) / 2;
    row.push({ agent: root, mood: moodOf(root), x: first, child: false });
    children.forEach((child, j) => {
      row.push({ agent: child, mood: moodOf(child), x: first + spacing * (j + 1), child: true });
    });
  });
  return row;
}

export function frameRate(row) {
  if (row.length === 0) return 0;
  return row.every((p) => p.mood === 'waiting') ? 12 : 24;
}

// Room of each pet: its distance to the nearest neighbour in the row, at most 160.
export function petRooms(row) {
  const sorted = [...row].sort((a, b) => a.x - b.x);
  const rooms = new Map();
  sorted.forEach((pet, i) => {
    const left = i > 0 ? pet.x - sorted[i - 1].x : Infinity;
    const right = i < sorted.length - 1 ? sorted[i + 1].x - pet.x : Infinity;
    rooms.set(pet.agent.id, Math.min(left, right, maxRoom));
  });
  return rooms;
}

// A file dated in the future gives a negative age; it is held at urgency 0 so
// that the pet neither shrinks below its size nor leaves the window.
export function alertUrgency(ageSeconds) {
  if (!(ageSeconds > 0)) return 0;
  const ramp = Math.min(1, ageSeconds / 7);
  const fade = ageSeconds > 40 ? Math.max(0.18, 1 - (ageSeconds - 40) / 12) : 1;
  return ramp * fade;
}

export function urgencyOf(placed, now) {
  return placed.mood === 'alert' ? alertUrgency((now - placed.agent.since) / 1000) : 0;
}

export function wanderOffset(t, phase, amplitude) {
  return Math.sin(0.22 * t + phase) * amplitude * 0.5
    + Math.sin(0.07 * t + 2 * phase) * amplitude * 0.3;
}

export function bobOffset(t, phase, species) {
  return bobSpecies.has(species) ? 3 * Math.sin(2.4 * t + phase) : 0;
}

// `now` (ms since 1970) is read here unless given, for the alert's urgency.
export function placePet(placed, t, floor, width, share, species, now = Date.now()) {
  const phase = seedPhase(placed.agent.seed);
  const base = placed.child ? baseHeight * childScale : baseHeight;
  const moving = movingMoods.has(placed.mood);
  const alerting = placed.mood === 'alert';
  const u = urgencyOf(placed, now);
  const height = base * (1 + 0.5 * u);
  const bounce = alerting ? Math.abs(Math.sin(9 * t)) * 9 * (0.22 + 0.78 * u) : 0;
  const bob = moving ? bobOffset(t, phase, species) : 0;
  const wander = moving ? wanderOffset(t, phase, Math.min(share * 0.5, maxWanderAmplitude)) : 0;
  const drifted = placed.x + (width / 2 - placed.x) * 0.6 * u;
  const w = height * spriteAspect;
  const x = Math.min(width - w / 2, Math.max(w / 2, drifted + wander));
  const top = placed.mood === 'waiting' && species === 'spindle'
    ? hangTop
    : floor - height - bounce - bob;
  return { placed, x, top, height };
}
