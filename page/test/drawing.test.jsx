import { afterEach, describe, expect, test, vi } from 'vitest';
import { renderToStaticMarkup } from 'react-dom/server';
import {
  Pet, Sprite, AlertRings, ToolLabel, HoverCard, walkFrame, squashAmount, tiltDegrees, decimal, ringStyles,
} from '../src/drawing.jsx';
import { commonSpecies, rareSpecies, speciesFor, seedPhase } from '../src/species.js';
import { layoutRow, placePet, spriteAspect } from '../src/layout.js';
import { agent, child } from './agents.js';
import { shownText, visibleUnits } from '../src/shown_text.js';

// Static markup is enough to read element order, sources, styles and texts; the
// server renderer's image preload hints are not part of the drawing.
function html(element) {
  return renderToStaticMarkup(element).replace(/<link rel="preload"[^>]*>/g, '');
}

const seedOf = (species) => Array.from({ length: 5000 }, (_, i) => 'h' + i).find((s) => speciesFor('chat', s) === species);

function pose(a, { x = 500, top = 900, height = 92, isChild = false } = {}) {
  return { placed: { agent: a, mood: layoutRow([a], 1000)[0]?.mood ?? 'working', x, child: isChild }, x, top, height };
}

afterEach(() => vi.restoreAllMocks());

describe('motion helpers', () => {
  test('walking frames: ember changes every 0.2 s, spindle every 1/9 s, still pets stay on 0', () => {
    expect([0, 0.19, 0.2, 0.39, 0.4].map((t) => walkFrame(t, 0, 'ember', true))).toEqual([0, 0, 1, 1, 0]);
    expect([0, 0.1, 0.112, 0.22, 0.223].map((t) => walkFrame(t, 0, 'spindle', true))).toEqual([0, 0, 1, 1, 0]);
    expect(walkFrame(0.3, 0, 'ember', false)).toBe(0);
    expect(walkFrame(0, 1, 'ember', true)).toBe(1); // 3 × phase 1 = 3: odd
  });

  test('squash and tilt by species table', () => {
    expect(squashAmount(1, 0.5, 'grub')).toBeCloseTo(0.055 * Math.sin(3.2 + 0.5), 12);
    expect(tiltDegrees(1, 0.5, 'moth')).toBeCloseTo(3 * Math.sin(2.1 + 0.5), 12);
    expect(tiltDegrees(2, 0, 'beacon')).toBeCloseTo(1.6 * Math.sin(1.4), 12);
    expect(squashAmount(2, 0, 'beacon')).toBeCloseTo(0.02 * Math.sin(2.2), 12);
    for (const species of ['spark', 'dart']) {
      expect(squashAmount(3, 1, species)).toBe(0);
      expect(tiltDegrees(3, 1, species)).toBe(0);
    }
  });

  test('numbers in styles are written in plain decimal', () => {
    expect(decimal(1.2246467991473532e-16)).toBe('0.00000000000000012246');
    expect(decimal(-3e-7)).toBe('-0.0000003');
    expect(decimal(1.018)).toBe('1.018');
  });
});

describe('Sprite and the sprite files', () => {
  test('draws one pixelated image of the aspect ratio, style applied last', () => {
    expect(html(<Sprite species="ember" height={92} />)).toBe(
      `<img src="sprites/ember.png" alt="" draggable="false" style="height:92px;width:${92 * spriteAspect}px;image-rendering:pixelated"/>`);
    expect(html(<Sprite species="spindle" variant="-hang" height={57.04} style={{ transform: 'scaleY(-1)' }} />))
      .toContain('src="sprites/spindle-hang.png"');
  });

  test('every path a pet forms is one of the 52 shown images', () => {
    const allowed = new Set(['sprites/spindle-hang.png']);
    for (const s of [...commonSpecies, ...rareSpecies]) for (const v of ['', '-walk', '-sleep']) allowed.add(`sprites/${s}${v}.png`);
    expect(allowed.size).toBe(52);
    const seen = new Set();
    const flags = ['', 'wait', 'alert', 'exit:done'];
    const seeds = [...Array.from({ length: 400 }, (_, i) => 'seed' + i), seedOf('spindle')];
    for (const seed of seeds) for (const flag of flags) for (const t of [0, 0.13, 0.27]) {
      const a = agent(seed, { flag, thrash: seed.endsWith('7') ? 'x' : '' });
      for (const src of html(<Pet d={pose(a)} t={t} hovered={false} room={160} />).matchAll(/src="([^"]+)"/g)) seen.add(src[1]);
    }
    for (const src of seen) expect(allowed).toContain(src);
    expect(seen).toContain('sprites/spindle-hang.png');
  });
});

describe('Pet', () => {
  test('a hovered working pet shows the card instead of its tool label', () => {
    const a = agent('w', { seed: 'p:api', project: 'api', tool: 'Grep' });
    const plain = html(<Pet d={pose(a)} t={0} hovered={false} room={160} />);
    expect(plain).toContain('>Grep</div>');
    expect(plain).toContain('max-width:154px');
    const hovered = html(<Pet d={pose(a)} t={0} hovered room={160} windowWidth={1920} />);
    expect(hovered).not.toContain('>Grep</div>');
    expect(hovered).toContain('>grub · Grep</div>');
    expect(hovered).toContain('top:878px'); // 22 above the box
  });

  test('a waiting spindle hangs upside down from a 3 × 74 thread, dimmed, without a tool label', () => {
    const a = agent('s', { flag: 'wait', seed: 'p:sdk-x', tool: 'Bash' });
    const hanging = agent('s', { flag: 'wait', seed: seedOf('spindle'), tool: 'Bash' });
    const out = html(<Pet d={pose(hanging, { top: 74, height: 57.04 })} t={1} hovered={false} room={160} />);
    expect(out.startsWith('<div style="position:absolute;left:500px;top:0;width:3px;height:74px;transform:translateX(-50%);background:rgba(0,0,0,.30)')).toBe(true);
    expect(out).toContain('linear-gradient(180deg, rgba(255,255,255,.20), rgba(255,255,255,.52))');
    expect(out).toContain('opacity:0.85');
    expect(out).toContain('src="sprites/spindle-hang.png"');
    expect(out).toContain('image-rendering:pixelated;transform:scaleY(-1)');
    expect(out).not.toContain('Bash');
    const card = (ask) => html(<Pet d={pose({ ...hanging, ask }, { top: 74, height: 57.04 })} t={1} hovered room={160} windowWidth={1920} />);
    expect(card('')).toContain('top:52px');
    expect(card('Bash')).toContain('top:-5px');
    expect(html(<Pet d={pose(a)} t={1} hovered={false} room={160} />)).toContain('src="sprites/dart-sleep.png"');
  });

  test('a spiralling pet has the question mark 26 right and 16 above; hovered, the card stands 79 above', () => {
    const a = agent('x', { thrash: 'stuck' });
    const out = html(<Pet d={pose(a)} t={0} hovered room={160} windowWidth={1920} />);
    expect(out).toContain('<div style="position:absolute;left:526px;top:884px;transform:translateX(-50%);font:900 15px ui-sans-serif, system-ui;color:#FFC759;text-shadow:0 1px 2px rgba(0,0,0,.8);pointer-events:none">?</div>');
    expect(out).toContain('top:821px;transform:translate(-50%,-100%)');
  });

  test('an alerting pet: rings, base image, no walking, squash, tilt or tool label, card keeps the link', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_000_000);
    const a = agent('al', { flag: 'alert', since: 1_000_000 - 20_000, tool: 'Bash', repoURL: 'https://x/y', seed: 'p:api' });
    const out = html(<Pet d={pose(a, { height: 138 })} t={0.3} hovered={false} room={160} />);
    expect(out.match(/border-radius:50%/g)).toHaveLength(2);
    expect(out).toContain('hsla(0,95%,58%,');
    expect(out).toContain('src="sprites/grub.png"');
    expect(out).toContain('transform:translateX(-50%) rotate(0deg) scaleY(1)');
    expect(out).not.toContain('Bash');
    expect(html(<Pet d={pose(a, { height: 138 })} t={0.3} hovered room={160} windowWidth={1920} />)).toContain('click → x/y');
  });

  test('a moving pet of a species in neither table is drawn without tilt or stretch; others with them', () => {
    const spark = agent('k', { seed: 'p:sdk-x', type: 'Plan' });
    expect(html(<Pet d={pose(spark)} t={1.3} hovered={false} room={160} />)).toContain('rotate(0deg) scaleY(1)');
    const moth = seedOf('moth');
    const phase = seedPhase(moth);
    const out = html(<Pet d={pose(agent('m', { seed: moth }))} t={1.3} hovered={false} room={160} />);
    expect(out).toContain(`rotate(${decimal(3 * Math.sin(2.1 * 1.3 + phase))}deg) scaleY(1)`);
  });

  test('the gold glow marks a shining pet in every mood, sleeping included', () => {
    for (const flag of ['', 'wait', 'alert', 'exit:x']) {
      expect(html(<Pet d={pose(agent('s', { seed: 'chat-s', flag }))} t={0} hovered={false} room={160} />))
        .toContain('filter:drop-shadow(0 0 5px rgba(255,217,77,.55))');
    }
    expect(html(<Pet d={pose(agent('n', { seed: 'p:api' }))} t={0} hovered={false} room={160} />)).not.toContain('filter');
  });

  test('a waiting pet of another species sleeps, dimmed, with no thread', () => {
    const out = html(<Pet d={pose(agent('b', { flag: 'wait', seed: 'p:store' }))} t={0} hovered={false} room={160} />);
    expect(out).toContain('src="sprites/glitch-sleep.png"');
    expect(out).toContain('opacity:0.85');
    expect(out).not.toContain('width:3px');
  });

  // A window without translucency: each would show as its colour darkened by the background.
  test('on an opaque window a waiting pet is not dimmed, a shine has no glow, the thread is solid', () => {
    const drawn = (fields) => html(<Pet d={pose(agent('o', fields))} t={0} hovered={false} room={160} opaque />);
    expect(drawn({ flag: 'wait', seed: 'p:store' })).toContain('opacity:1');
    expect(drawn({ seed: 'chat-s' })).not.toContain('filter');
    const hanging = drawn({ flag: 'wait', seed: seedOf('spindle') });
    expect(hanging).toContain('width:1px;height:100%;background:#fff');
    expect(hanging).not.toContain('rgba(255,255,255');
  });
});

describe('AlertRings', () => {
  const rings = (urg, h) => [...html(<AlertRings x={0} y={0} t={0} urg={urg} h={h} />).matchAll(/width:([\d.]+)px.*?hsla\(([\d.]+),95%,58%,([\d.]+)\)/g)]
    .map((m) => m.slice(1).map(Number));
  test.each([
    [0, 92, [[110.4, 51, 0.35], [147.2, 51, 0.175]]],
    [1, 138, [[165.6, 0, 0.75], [289.8, 0, 0.375]]],
  ])('urgency %f, height %f', (urg, h, expected) => {
    rings(urg, h).forEach((ring, i) => ring.forEach((v, j) => expect(v).toBeCloseTo(expected[i][j], 9)));
  });

  // On a window that cannot show translucency a ring is at full strength, or gone once faint.
  test.each([
    ['at its start, gold at full strength', 0, 0, 1],
    ['late in its fade, still above a tenth', 0, 0.7, 1],
    ['fainter than a tenth', 0, 0.9, 0],
    ['urgent and half faded', 1, 0.5, 1],
  ])('an opaque window: %s', (_, urg, t, alpha) => {
    const [ring] = ringStyles(0, 0, t / 0.85, urg, 100, true);
    expect(ring.border).toBe('2px solid transparent');
    expect(ring.color).toBe('hsla(' + (51 - 51 * urg) + ',95%,58%,' + alpha + ')');
  });

  test('a window the host marks as opaque draws its rings that way', () => {
    const faint = () => html(<AlertRings x={0} y={0} t={0.9 / 0.85} urg={0} h={100} />);
    expect(faint()).toMatch(/hsla\(51,95%,58%,0\.03\d*\)/);
    const marks = new Set(['data-opaque']);
    vi.stubGlobal('document', { documentElement: { hasAttribute: (name) => marks.has(name) } });
    try {
      expect(faint()).toContain('hsla(51,95%,58%,0)');
      expect(html(<AlertRings x={0} y={0} t={0} urg={0} h={100} />)).toContain('hsla(51,95%,58%,1)');
    } finally {
      vi.unstubAllGlobals();
    }
  });

  test('a ring is centred by negative margins and ignores the pointer', () => {
    expect(html(<AlertRings x={10} y={20} t={0} urg={0} h={100} />)).toContain(
      'position:absolute;left:10px;top:20px;width:120px;height:120px;margin-left:-60px;margin-top:-60px;border-radius:50%;border:2px solid hsla(51,95%,58%,0.35);color:transparent;pointer-events:none');
  });
});

describe('ToolLabel and HoverCard', () => {
  test.each([[160, 154], [34, 28], [10, 28]])('room %i allows %i pixels', (room, max) => {
    expect(html(<ToolLabel x={0} y={0} text="Grep" maxW={room - 6} />)).toContain(`max-width:${max}px`);
  });

  test.each([
    [{ project: 'api', tool: 'Bash', mode: 'plan', repoURL: 'https://github.com/o/r' }, ['api', 'ember · Bash · plan', 'click → github.com/o/r']],
    [{ mode: 'default', repoURL: 'http://h/r' }, ['chat', 'ember', 'click → h/r']],
    [{ type: 'Explore', repoURL: 'HTTPS://H/R' }, ['Explore', 'ember', 'click → HTTPS://H/R']],
    [{ repoURL: '' }, ['chat', 'ember']],
    [{ repoURL: 'ftp://https://x' }, ['chat', 'ember', 'click → ftp://https://x']],
  ])('%j', (fields, lines) => {
    const out = html(<HoverCard x={5} y={6} a={agent('a', fields)} species="ember" windowWidth={1920} />);
    expect([...out.matchAll(/<div style="[^"]*">([^<]*)<\/div>/g)].map((m) => m[1])).toEqual(lines);
    expect(out.startsWith('<div style="position:absolute;left:5px;top:6px;transform:translate(-50%,-100%);background:rgba(12,11,16,.92);border:1px solid rgba(255,255,255,.12);border-radius:8px;padding:6px 9px;pointer-events:none;white-space:nowrap;font:500 11px ui-sans-serif, system-ui;color:#EAE6F0;box-shadow:0 6px 18px rgba(0,0,0,.5)">')).toBe(true);
  });
});

describe('long texts', () => {
  const huge = 'x'.repeat(1 << 20);
  const drawnTexts = (out) => [...out.matchAll(/>([^<]+)</g)].map((m) => m[1]);

  test('a line that fits the window is drawn whole, however long', () => {
    const tool = 'Bash(' + 'x'.repeat(189) + ')';
    const card = html(<HoverCard x={0} y={0} a={agent('a', { tool, mode: 'plan' })} species="ember" windowWidth={1920} />);
    expect(drawnTexts(card)[1]).toBe(`ember \u00b7 ${tool} \u00b7 plan`);
  });

  test('a megabyte tool, project or address is cut past what its box could show', () => {
    const label = html(<ToolLabel x={0} y={0} text={huge} maxW={100} />);
    expect(drawnTexts(label)).toEqual(['x'.repeat(visibleUnits(100, 10)) + '\u2026']);
    const card = html(<HoverCard x={0} y={0} a={agent('a', { project: huge, tool: huge, repoURL: 'https://' + huge })} species="ember" windowWidth={1920} />);
    const lines = drawnTexts(card);
    expect(lines.map((line) => line.length)).toEqual([11, 10, 10].map((px) => visibleUnits(1920, px) + 1));
    // Even the narrowest glyph of the page's fonts (a quarter em) runs past the window's edge.
    for (const [line, px] of [[lines[0], 11], [lines[2], 10]]) expect((line.length - 1) * px * 0.25).toBeGreaterThan(1920);
  });

  test.each([
    ['at the limit', 'a'.repeat(200), 'a'.repeat(200)],
    ['a pair across the cut', 'a'.repeat(199) + '\u{1F600}b', 'a'.repeat(199) + '\u2026'],
    ['a pair before the cut', 'a'.repeat(198) + '\u{1F600}b', 'a'.repeat(198) + '\u{1F600}\u2026'],
  ])('%s', (_, text, drawn) => {
    expect(shownText(text, 200)).toBe(drawn);
  });
});

describe('drawing order', () => {
  test('a pet draws thread, rings, mark, sprite, label, card in that order', () => {
    const a = child('c', 'p', { thrash: 'x', tool: 'Glob' });
    const out = html(<Pet d={placePet(layoutRow([agent('p'), a], 1000)[1], 0, 800, 1000, 500, 'breeze')} t={0} hovered={false} room={90} />);
    expect(out.indexOf('>?<')).toBeLessThan(out.indexOf('<img'));
    expect(out.indexOf('<img')).toBeLessThan(out.indexOf('>Glob<'));
  });
});
