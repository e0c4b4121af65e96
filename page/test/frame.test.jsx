import { describe, expect, test } from 'vitest';
import { renderToStaticMarkup } from 'react-dom/server';
import { Pet, petFrameParts, drawPetFrame } from '../src/drawing.jsx';
import { framePart, writeStyles, styleText } from '../src/frame_parts.js';
import { layoutRow, placePet } from '../src/layout.js';
import { speciesFor } from '../src/species.js';
import { agent } from './agents.js';

// An element that records what is written to it, in the form React's style writes take.
function fakeElement() {
  const writes = [];
  const values = {};
  const style = new Proxy(values, {
    set(target, name, value) {
      writes.push(name);
      target[name] = value;
      return true;
    },
  });
  return { writes, values, style, attributes: {}, setAttribute(name, value) { writes.push(name); this.attributes[name] = value; } };
}

function mountedParts() {
  const parts = petFrameParts();
  const all = { body: parts.body, sprite: parts.sprite, ring0: parts.rings[0], ring1: parts.rings[1],
    thread: parts.thread, spiral: parts.spiral, label: parts.label, card: parts.card };
  for (const part of Object.values(all)) part.ref(fakeElement());
  return { parts, all };
}

const kebab = (name) => name.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
const seedOf = (species) => Array.from({ length: 5000 }, (_, i) => 'h' + i).find((s) => speciesFor('chat', s) === species);
const now = 1_000_000;
const poseAt = (a, t) => {
  const placed = layoutRow([a], 1000)[0];
  return placePet(placed, t, 600, 1000, 1000, speciesFor(a.type, a.seed), now);
};

// Style attributes of the React drawing in document order, each as a map of its declarations.
function drawnStyles(element) {
  const out = renderToStaticMarkup(element).replace(/<link rel="preload"[^>]*>/g, '');
  return [...out.matchAll(/<(img|div)([^>]*?)style="([^"]*)"/g)].map(([, tag, attrs, style]) => ({
    src: tag === 'img' ? /src="([^"]+)"/.exec(attrs)[1] : undefined,
    declarations: new Map(style.split(';').map((d) => [d.slice(0, d.indexOf(':')), d.slice(d.indexOf(':') + 1)])),
  }));
}

describe('frames drawn without React', () => {
  // Which drawn elements (by their style attribute's place in the markup) each part writes to.
  test.each([
    ['a walking pet with its tool label', agent('w', { tool: 'Grep', seed: seedOf('ember') }), false, { body: 0, sprite: 1, label: 2 }],
    ['a hovered walking pet and its card', agent('w', { tool: 'Grep', seed: seedOf('moth') }), true, { body: 0, sprite: 1, card: 2 }],
    ['an alerting pet with its rings', agent('a', { flag: 'alert', since: now - 3000 }), false, { ring0: 0, ring1: 1, body: 2, sprite: 3 }],
    ['a spiralling pet and its mark', agent('s', { thrash: 'x', seed: seedOf('grub') }), false, { spiral: 0, body: 1, sprite: 2 }],
    ['a hanging pet and its thread', agent('h', { flag: 'wait', seed: seedOf('spindle') }), false, { thread: 0, body: 2, sprite: 3 }],
  ])('%s: each frame writes what React would draw at that instant', (_, a, hovered, places) => {
    const { parts, all } = mountedParts();
    for (const t of [0, 0.21, 0.5, 1.37, 4.02]) {
      const d = poseAt(a, t);
      drawPetFrame(parts, d, t, now);
      const drawn = drawnStyles(<Pet d={d} t={t} now={now} hovered={hovered} room={160} windowWidth={1920} />);
      for (const [name, place] of Object.entries(places)) {
        const el = all[name].el;
        for (const [property, text] of Object.entries(el.values)) {
          expect(drawn[place].declarations.get(kebab(property)), `${name}.${property} at ${t}`).toBe(text);
        }
        if (name === 'sprite') expect(el.attributes.src).toBe(drawn[place].src);
      }
    }
  });

  test('a frame writes only what changed: nothing for a still pet, the pose for a walking one', () => {
    const still = mountedParts();
    const walker = mountedParts();
    const sleeper = agent('b', { flag: 'wait', seed: seedOf('ember') });
    const ember = agent('w', { seed: seedOf('ember') });
    drawPetFrame(still.parts, poseAt(sleeper, 1), 1, now);
    drawPetFrame(walker.parts, poseAt(ember, 1), 1, now);
    for (const { all } of [still, walker]) for (const part of Object.values(all)) part.el.writes.length = 0;
    drawPetFrame(still.parts, poseAt(sleeper, 1.05), 1.05, now);
    drawPetFrame(walker.parts, poseAt(ember, 1.05), 1.05, now);
    expect(Object.values(still.all).flatMap((part) => part.el.writes)).toEqual([]);
    expect(walker.all.body.el.writes).toContain('transform');
    expect(walker.all.sprite.el.writes).not.toContain('height');
  });

  test('a part that lost its element writes nothing; a new element is written in full', () => {
    const part = framePart();
    writeStyles(part, { left: 3 });
    const first = fakeElement();
    part.ref(first);
    writeStyles(part, { left: 3, top: 0 });
    part.ref(null);
    writeStyles(part, { left: 4 });
    const second = fakeElement();
    part.ref(second);
    writeStyles(part, { left: 3, top: 0 });
    expect([first.values, second.values]).toEqual([{ left: '3px', top: '0' }, { left: '3px', top: '0' }]);
  });

  test.each([[12.5, '12.5px'], [-3, '-3px'], [0, '0'], ['rotate(1deg)', 'rotate(1deg)']])('%s is written as %s', (value, text) => {
    expect(styleText(value)).toBe(text);
  });
});
