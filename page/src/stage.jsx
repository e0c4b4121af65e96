// The stage: lays out the agent list, draws pets, body targets and buttons on
// one frame clock, and reports the targets to the host after each drawing.
// React draws which elements there are and what they say, whenever the list, the hover or the
// window changes; the frame clock moves them itself between those drawings, writing only the
// properties that change with the clock.
import { memo, useCallback, useEffect, useMemo, useLayoutEffect, useRef, useState } from 'react';
import { speciesFor } from './species.js';
import { layoutRow, frameRate, petRooms, placePet, floorMargin } from './layout.js';
import { Pet, petFrameParts, drawPetFrame, forgetPetFrame, useDrawnOpaque } from './drawing.jsx';
import {
  hitTargets, ActionButton, BodyTarget, onTarget, sendHitboxesIfChanged, targetKey, targetPlace,
} from './targets.jsx';
import { framePart, writeStyles, forgetDrawn } from './frame_parts.js';
import { withoutRepeats } from './scan.js';
import {
  clickGuard, pointerAt, clickCounts, topmostAt, drawnLayouts, rememberLayout, stoodFor,
} from './click_guard.js';

const defaultRoom = 160;

// A pet is drawn again by React only when what it shows changes: its record, pose, hover or room.
// Where it stands, at the clock's instant or after a resize, is the frame clock's to write.
export function samePetDrawing(before, after) {
  const a = before.d.placed;
  const b = after.d.placed;
  return a.agent === b.agent && a.mood === b.mood
    && before.hovered === after.hovered && before.room === after.room && before.parts === after.parts
    && before.windowWidth === after.windowWidth && before.opaque === after.opaque;
}

// A target draws the same while its label and action stay; its box moves with the frame clock,
// its handlers are the stage's own.
export function sameTarget(before, after) {
  const a = before.target;
  const b = after.target;
  return a.label === b.label
    && a.action.kind === b.action.kind && a.action.id === b.action.id
    && a.action.url === b.action.url && a.action.cwd === b.action.cwd
    && before.onClick === after.onClick && before.setHovered === after.setHovered
    && before.part === after.part;
}

const StagePet = memo(Pet, samePetDrawing);
const StageBody = memo(BodyTarget, sameTarget);
const StageButton = memo(ActionButton, sameTarget);

const layerStyle = { position: 'fixed', inset: 0, overflow: 'hidden' };

// A frame is taken once it lies a whole period past the last one taken.
export function acceptsFrame(stamp, lastAcceptedStamp, rate) {
  return stamp - lastAcceptedStamp >= 1000 / rate;
}

const idOf = (agent) => agent.id;

// The row, its frame rate and each pet's room follow from the list and the width alone: worked
// out when either changes, not on every frame.
export function stageRow(agents, width) {
  const row = layoutRow(withoutRepeats(agents, idOf), width);
  return { row, rate: frameRate(row), rooms: petRooms(row), share: width / Math.max(1, row.length) };
}

// `now` (ms since 1970) is the instant of the alerts' urgency.
export function posesAt({ row, share }, width, height, t, now = Date.now()) {
  const floor = height - floorMargin;
  return row.map((placed) =>
    placePet(placed, t, floor, width, share, speciesFor(placed.agent.type, placed.agent.seed), now));
}

export function stagePoses(agents, width, height, t) {
  const laid = stageRow(agents, width);
  return { rate: laid.rate, rooms: laid.rooms, poses: posesAt(laid, width, height, t) };
}

// The elements the frame clock writes to, one set per pet and one part per target, kept while
// their keys are drawn.
function partsOf(store, key, make) {
  let parts = store.get(key);
  if (parts === undefined) {
    parts = make();
    store.set(key, parts);
  }
  return parts;
}

function keepOnly(store, keys) {
  for (const key of store.keys()) if (!keys.has(key)) store.delete(key);
}

// One frame drawn without React: each pet's moving properties, each target's box, and the boxes
// sent to the host when they changed.
export function drawFrame(view, t, now) {
  const poses = posesAt(view.laid, view.width, view.height, t, now);
  for (const d of poses) {
    const parts = view.pets.get(d.placed.agent.id);
    if (parts !== undefined) drawPetFrame(parts, d, t, now);
  }
  const targets = hitTargets(poses);
  for (const target of targets) {
    const part = view.targets.get(targetKey(target));
    if (part !== undefined) writeStyles(part, targetPlace(target));
  }
  view.drawnTargets = targets;
  sendHitboxesIfChanged(targets, view.lastSentKey);
}

// The targets a layout drew at an instant of the page's clock (ms); alerts grow with the time
// of day, taken back by as much.
function targetsAt({ laid, width, height }, stamp) {
  return hitTargets(posesAt(laid, width, height, stamp / 1000, Date.now() - (performance.now() - stamp)));
}

// Every pointer event tells the guard where the pointer is and over which target; the drawn
// targets are the frame clock's last, so this allocates nothing.
function useClickGuard(view) {
  useEffect(() => {
    const onPointer = (e) => {
      const v = view.current;
      pointerAt(v.guard, performance.now(), e.screenX, e.screenY, topmostAt(v.drawnTargets, e.clientX, e.clientY));
    };
    const options = { capture: true, passive: true };
    window.addEventListener('mousemove', onPointer, options);
    window.addEventListener('mousedown', onPointer, options);
    return () => {
      window.removeEventListener('mousemove', onPointer, options);
      window.removeEventListener('mousedown', onPointer, options);
    };
  }, [view]);
  // One handler for the stage's life, so that the memoised targets keep theirs.
  return useCallback((target, event) => {
    const v = view.current;
    const now = performance.now();
    const stood = stoodFor(v.layouts, target, event.clientX, event.clientY, now, targetsAt);
    if (clickCounts(v.guard, target, event.detail, stood)) onTarget(target);
  }, [view]);
}

function windowSize() {
  return { width: window.innerWidth, height: window.innerHeight };
}

function useWindowSize() {
  const [size, setSize] = useState(windowSize);
  useEffect(() => {
    const onResize = () => setSize(windowSize());
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return size;
}

// Runs at `rate` frames per second; restarted whenever the rate changes. The last
// accepted stamp survives restarts, so `t` jumps to the page's age after a pause.
// An accepted frame is drawn at once, inside the animation frame, by writing the elements
// themselves: no React work and nothing posted to a later task.
function useFrameClock(rate, view) {
  const pendingFrame = useRef(null);
  const lastAcceptedStamp = useRef(0);
  useEffect(() => {
    if (rate === 0) return undefined;
    const onFrame = (stamp) => {
      if (acceptsFrame(stamp, lastAcceptedStamp.current, rate)) {
        lastAcceptedStamp.current = stamp;
        const v = view.current;
        v.t = stamp / 1000;
        drawFrame(v, v.t, Date.now());
      }
      pendingFrame.current = requestAnimationFrame(onFrame);
    };
    pendingFrame.current = requestAnimationFrame(onFrame);
    return () => {
      cancelAnimationFrame(pendingFrame.current);
      pendingFrame.current = null;
    };
  }, [rate, view]);
}

export function Stage({ agents }) {
  const { width, height } = useWindowSize();
  const [hovered, setHovered] = useState(null);
  const opaque = useDrawnOpaque();
  // What the frame clock draws from: the clock's instant, the layout, and the elements' parts.
  const view = useRef(null);
  if (view.current === null) {
    view.current = {
      t: 0, laid: null, width, height, pets: new Map(), targets: new Map(), lastSentKey: { current: '' },
      drawnTargets: [], layouts: drawnLayouts(), guard: clickGuard(),
    };
  }
  const v = view.current;

  const laid = useMemo(() => stageRow(agents, width), [agents, width]);
  const layout = useMemo(() => ({ laid, width, height }), [laid, width, height]);
  const { rate, rooms } = laid;
  const now = Date.now();
  const poses = posesAt(laid, width, height, v.t, now);
  const targets = hitTargets(poses);
  useFrameClock(rate, view);
  const onClick = useClickGuard(view);

  // After every drawing the frame clock draws from this layout, and the drawn instant is written
  // again in full at once (React may have left some moved elements where they were, and may have
  // written properties behind the parts' backs); the boxes go to the host as it is drawn.
  useLayoutEffect(() => {
    Object.assign(v, { laid, width, height });
    rememberLayout(v.layouts, layout, performance.now());
    keepOnly(v.pets, new Set(laid.row.map((placed) => placed.agent.id)));
    keepOnly(v.targets, new Set(targets.map(targetKey)));
    for (const parts of v.pets.values()) forgetPetFrame(parts);
    for (const part of v.targets.values()) forgetDrawn(part);
    drawFrame(v, v.t, now);
  });

  const bodies = [];
  const buttons = [];
  for (const target of targets) {
    const key = targetKey(target);
    const part = partsOf(v.targets, key, framePart);
    if (target.label === undefined) {
      bodies.push(<StageBody key={key} target={target} setHovered={setHovered} onClick={onClick} part={part} />);
    } else {
      buttons.push(<StageButton key={key} target={target} onClick={onClick} part={part} />);
    }
  }

  return (
    <div style={layerStyle}>
      {poses.map((d) => (
        <StagePet
          key={d.placed.agent.id}
          d={d}
          t={v.t}
          now={now}
          hovered={hovered === d.placed.agent.id}
          room={rooms.get(d.placed.agent.id) ?? defaultRoom}
          windowWidth={width}
          opaque={opaque}
          parts={partsOf(v.pets, d.placed.agent.id, petFrameParts)}
        />
      ))}
      {bodies}
      {buttons}
    </div>
  );
}
