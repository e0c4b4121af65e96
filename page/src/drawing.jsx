// What one pet looks like at one tick of the frame clock. Every element is
// absolutely positioned in the stage's layer and ignores the pointer: the
// click targets drawn over all pets take it instead.
import { useEffect, useState } from 'react';
import { speciesFor, seedPhase, isShiny, movingMoods } from './species.js';
import { spriteAspect, hangTop, urgencyOf } from './layout.js';
import { askButton } from './targets.jsx';
import { shownText, visibleUnits } from './shown_text.js';
import { framePart, writeStyles, writeAttribute, forgetDrawn } from './frame_parts.js';

const squashTable = new Map([
  ['ember', { amplitude: 0.018, speed: 7.5 }],
  ['puddle', { amplitude: 0.035, speed: 1.5 }],
  ['grub', { amplitude: 0.055, speed: 3.2 }],
  ['beacon', { amplitude: 0.02, speed: 1.1 }],
]);

const tiltTable = new Map([
  ['sprout', { amplitude: 2.2, speed: 0.85 }],
  ['breeze', { amplitude: 1.2, speed: 1.6 }],
  ['beacon', { amplitude: 1.6, speed: 0.7 }],
  ['moth', { amplitude: 3, speed: 2.1 }],
]);

// Card offsets above the sprite box: 8 above the button row when there are buttons.
const cardAboveButtons = askButton.rowAbove + askButton.h / 2 + 8;
const cardAbovePet = 22;

export function walkFrame(t, phase, species, moving) {
  if (!moving) return 0;
  const rate = species === 'spindle' ? 9 : 5;
  return Math.floor(t * rate + 3 * phase) % 2;
}

function wave(table, t, phase, species) {
  const row = table.get(species);
  return row ? row.amplitude * Math.sin(row.speed * t + phase) : 0;
}

export function squashAmount(t, phase, species) {
  return wave(squashTable, t, phase, species);
}

export function tiltDegrees(t, phase, species) {
  return wave(tiltTable, t, phase, species);
}

// Plain decimal: a tiny sine value would otherwise print as "1.2e-16".
export function decimal(n) {
  const text = String(n);
  return text.includes('e') ? n.toFixed(20).replace(/\.?0+$/, '') : text;
}

export function spriteVariant(mood, species, frame) {
  if (mood === 'waiting') return species === 'spindle' ? '-hang' : '-sleep';
  return frame === 1 ? '-walk' : '';
}

export function spritePath(species, variant = '') {
  return 'sprites/' + species + variant + '.png';
}

export function Sprite({ species, variant = '', height, style, part }) {
  return (
    <img
      ref={part?.ref}
      src={spritePath(species, variant)}
      alt=""
      draggable={false}
      style={{ height, width: height * spriteAspect, imageRendering: 'pixelated', ...style }}
    />
  );
}

// A window that cannot show translucency (a strip without a compositing manager, cut to the shape
// of what it draws) is marked so by the host: there a translucent ring would show as its colour
// darkened by the view's near-black background.
export function drawnOpaque() {
  return typeof document !== 'undefined' && document.documentElement.hasAttribute('data-opaque');
}

// Whether the window is marked opaque, following the mark as the host sets and clears it (a
// compositing manager started or stopped), for what React draws rather than the frame clock.
export function useDrawnOpaque() {
  const [opaque, setOpaque] = useState(drawnOpaque);
  useEffect(() => {
    if (typeof MutationObserver === 'undefined') return undefined;
    const watch = new MutationObserver(() => setOpaque(drawnOpaque()));
    watch.observe(document.documentElement, { attributes: true, attributeFilter: ['data-opaque'] });
    return () => watch.disconnect();
  }, []);
  return opaque;
}

// On an opaque window a ring is drawn at full strength while its alpha is at least this, and not
// at all below it: a ring fainter than a tenth of its colour is barely seen over a desktop, and
// at full strength to the end of its fade it would be loudest where it should be going.
export const faintestOpaqueRing = 0.1;

// Where the two rings of an alert stand at `t`: they grow from the body and fade, half a cycle apart.
// On an opaque window the ring is not its box's border but a line drawn without anti-aliasing in
// the border's place (RingLine), in `color`: an anti-aliased edge would show there as the ring's
// colour darkened by the background.
export function ringStyles(x, y, t, urg, h, opaque = false) {
  return [0, 1].map((n) => {
    const v = 0.85 * t + 0.5 * n;
    const c = v - Math.floor(v);
    const size = h * (1.2 + c * (0.8 + urg));
    const hue = 51 - 51 * urg;
    const faded = (1 - c) * (0.35 + 0.4 * urg);
    const colour = (alpha) => 'hsla(' + decimal(hue) + ',95%,58%,' + decimal(alpha) + ')';
    return {
      left: x,
      top: y,
      width: size,
      height: size,
      marginLeft: -size / 2,
      marginTop: -size / 2,
      border: '2px solid ' + (opaque ? 'transparent' : colour(faded)),
      color: opaque ? colour(faded >= faintestOpaqueRing ? 1 : 0) : 'transparent',
    };
  });
}

// The ring's line over its box's 2-pixel border, in the box's `color`.
const ringLineBox = {
  position: 'absolute', left: -1, top: -1, width: 'calc(100% + 2px)', height: 'calc(100% + 2px)', overflow: 'visible',
};

function RingLine() {
  return (
    <svg style={ringLineBox} aria-hidden="true">
      <ellipse cx="50%" cy="50%" rx="50%" ry="50%" fill="none" stroke="currentColor" strokeWidth="2"
        shapeRendering="crispEdges" />
    </svg>
  );
}

export function AlertRings({ x, y, t, urg, h, parts }) {
  return ringStyles(x, y, t, urg, h, drawnOpaque()).map((ring, n) => (
    <div
      key={n}
      ref={parts?.[n].ref}
      style={{
        position: 'absolute',
        left: ring.left,
        top: ring.top,
        width: ring.width,
        height: ring.height,
        marginLeft: ring.marginLeft,
        marginTop: ring.marginTop,
        borderRadius: '50%',
        border: ring.border,
        color: ring.color,
        pointerEvents: 'none',
      }}
    >
      <RingLine />
    </div>
  ));
}

const spiralOffset = 26;

export function SpiralMark({ x, y, part }) {
  return (
    <div
      ref={part?.ref}
      style={{
        position: 'absolute',
        left: x + spiralOffset,
        top: y,
        transform: 'translateX(-50%)',
        font: '900 15px ui-sans-serif, system-ui',
        color: '#FFC759',
        textShadow: '0 1px 2px rgba(0,0,0,.8)',
        pointerEvents: 'none',
      }}
    >
      ?
    </div>
  );
}

const labelFontPx = 10;

export function ToolLabel({ x, y, text, maxW, part }) {
  const width = Math.max(28, maxW);
  return (
    <div
      ref={part?.ref}
      style={{
        position: 'absolute',
        left: x,
        top: y,
        transform: 'translateX(-50%)',
        font: `600 ${labelFontPx}px ui-monospace, monospace`,
        color: 'rgba(255,255,255,.72)',
        textShadow: '0 1px 2px rgba(0,0,0,.85)',
        whiteSpace: 'nowrap',
        maxWidth: width,
        overflow: 'hidden',
        textOverflow: 'ellipsis',
        pointerEvents: 'none',
      }}
    >
      {shownText(text, visibleUnits(width, labelFontPx))}
    </div>
  );
}

export function cardTitle(a) {
  return a.project !== '' ? a.project : a.type;
}

export function cardDetails(a, species) {
  const parts = [species];
  if (a.tool !== '') parts.push(a.tool);
  if (a.mode !== '' && a.mode !== 'default') parts.push(a.mode);
  return parts.join(' \u00b7 ');
}

export function cardAddress(url) {
  const bare = url.startsWith('https://') ? url.slice(8) : url.startsWith('http://') ? url.slice(7) : url;
  return 'click \u2192 ' + bare;
}

const cardFontPx = 11;
const cardSmallFontPx = 10;

// The card has no width of its own and is never kept inside the window: a line can show at most
// across the window's width (`windowWidth`, CSS pixels).
export function HoverCard({ x, y, a, species, windowWidth, part }) {
  const line = (text, fontPx) => shownText(text, visibleUnits(windowWidth, fontPx));
  return (
    <div
      ref={part?.ref}
      style={{
        position: 'absolute',
        left: x,
        top: y,
        transform: 'translate(-50%,-100%)',
        background: 'rgba(12,11,16,.92)',
        border: '1px solid rgba(255,255,255,.12)',
        borderRadius: 8,
        padding: '6px 9px',
        pointerEvents: 'none',
        whiteSpace: 'nowrap',
        font: `500 ${cardFontPx}px ui-sans-serif, system-ui`,
        color: '#EAE6F0',
        boxShadow: '0 6px 18px rgba(0,0,0,.5)',
      }}
    >
      <div style={{ fontWeight: 700 }}>{line(cardTitle(a), cardFontPx)}</div>
      <div style={{ opacity: 0.6, fontSize: cardSmallFontPx }}>{line(cardDetails(a, species), cardSmallFontPx)}</div>
      {a.repoURL !== '' && (
        <div style={{ opacity: 0.45, fontSize: cardSmallFontPx }}>{line(cardAddress(a.repoURL), cardSmallFontPx)}</div>
      )}
    </div>
  );
}

function Thread({ x, part, opaque }) {
  return (
    <div
      ref={part?.ref}
      style={{
        position: 'absolute',
        left: x,
        top: 0,
        width: 3,
        height: hangTop,
        transform: 'translateX(-50%)',
        background: 'rgba(0,0,0,.30)',
        pointerEvents: 'none',
      }}
    >
      <div
        style={{
          position: 'absolute',
          left: opaque ? 1 : 0.75,
          width: opaque ? 1 : 1.5,
          height: '100%',
          background: opaque ? '#fff' : 'linear-gradient(180deg, rgba(255,255,255,.20), rgba(255,255,255,.52))',
        }}
      />
    </div>
  );
}

// Everything about a pet that changes with the clock, as React style values: the React drawing
// and the frame clock's own writes (petFrameParts, drawPetFrame) both take them from here.
export function poseStyles(d, t, now) {
  const { placed, x, top, height } = d;
  const { agent, mood } = placed;
  const species = speciesFor(agent.type, agent.seed);
  const phase = seedPhase(agent.seed);
  const moving = movingMoods.has(mood);
  const squash = moving ? squashAmount(t, phase, species) : 0;
  const tilt = moving ? tiltDegrees(t, phase, species) : 0;
  const cardY = agent.ask !== '' || agent.thrash !== '' ? top - cardAboveButtons : top - cardAbovePet;
  const variant = spriteVariant(mood, species, walkFrame(t, phase, species, moving));
  return {
    body: {
      left: x,
      top,
      transform: 'translateX(-50%) rotate(' + decimal(tilt) + 'deg) scaleY(' + decimal(1 + squash) + ')',
    },
    variant,
    src: spritePath(species, variant),
    sprite: { height, width: height * spriteAspect },
    rings: mood === 'alert' ? ringStyles(x, top + height / 2, t, urgencyOf(placed, now), height, drawnOpaque()) : null,
    thread: { left: x },
    spiral: { left: x + spiralOffset, top: top - 16 },
    label: { left: x, top: top - 18 },
    card: { left: x, top: cardY },
  };
}

// The elements of one pet the frame clock writes to.
export function petFrameParts() {
  return {
    body: framePart(), sprite: framePart(), rings: [framePart(), framePart()],
    thread: framePart(), spiral: framePart(), label: framePart(), card: framePart(),
  };
}

// One frame of a pet drawn without React: only the properties that change with the clock.
export function drawPetFrame(parts, d, t, now) {
  const s = poseStyles(d, t, now);
  writeStyles(parts.body, s.body);
  writeAttribute(parts.sprite, 'src', s.src);
  writeStyles(parts.sprite, s.sprite);
  if (s.rings !== null) {
    writeStyles(parts.rings[0], s.rings[0]);
    writeStyles(parts.rings[1], s.rings[1]);
  }
  writeStyles(parts.thread, s.thread);
  writeStyles(parts.spiral, s.spiral);
  writeStyles(parts.label, s.label);
  writeStyles(parts.card, s.card);
}

export function forgetPetFrame(parts) {
  for (const part of [parts.body, parts.sprite, ...parts.rings, parts.thread, parts.spiral, parts.label, parts.card]) {
    forgetDrawn(part);
  }
}

const shineFilter = 'drop-shadow(0 0 5px rgba(255,217,77,.55))';
const hangingStyle = { transform: 'scaleY(-1)' };

// `now` (ms since 1970) is the instant of the alert's urgency; `windowWidth` (CSS pixels) bounds
// what the hover card can show; `parts`, when given, take the elements the frame clock writes to.
// `opaque`: the window shows no translucency, so a waiting pet is not dimmed, a shine has no
// glow and the thread is solid: each would show as its colour darkened by the view's background.
export function Pet({ d, t, now = Date.now(), hovered, room, windowWidth, parts, opaque = false }) {
  const { placed, x, top, height } = d;
  const { agent, mood } = placed;
  const species = speciesFor(agent.type, agent.seed);
  const moving = movingMoods.has(mood);
  const hanging = mood === 'waiting' && species === 'spindle';
  const s = poseStyles(d, t, now);
  const shining = isShiny(agent.seed);

  return (
    <>
      {hanging && <Thread x={s.thread.left} part={parts?.thread} opaque={opaque} />}
      {s.rings !== null && <AlertRings x={x} y={top + height / 2} t={t} urg={urgencyOf(placed, now)} h={height} parts={parts?.rings} />}
      {mood === 'spiral' && <SpiralMark x={x} y={top - 16} part={parts?.spiral} />}
      <div
        ref={parts?.body.ref}
        style={{
          position: 'absolute',
          left: s.body.left,
          top: s.body.top,
          transform: s.body.transform,
          transformOrigin: 'bottom center',
          pointerEvents: 'none',
          filter: shining && !opaque ? shineFilter : undefined,
          opacity: mood === 'waiting' && !opaque ? 0.85 : 1,
        }}
      >
        <Sprite species={species} variant={s.variant} height={height} style={hanging ? hangingStyle : undefined} part={parts?.sprite} />
      </div>
      {agent.tool !== '' && moving && !hovered && (
        <ToolLabel x={s.label.left} y={s.label.top} text={agent.tool} maxW={room - 6} part={parts?.label} />
      )}
      {hovered && <HoverCard x={s.card.left} y={s.card.top} a={agent} species={species} windowWidth={windowWidth} part={parts?.card} />}
    </>
  );
}
