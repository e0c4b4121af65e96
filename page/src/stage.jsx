// The stage: lays out the agent list, draws pets, body targets and buttons on
// one frame clock, and reports the targets to the host after each drawing.
import { memo, useEffect, useMemo, useLayoutEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { speciesFor, movingMoods } from './species.js';
import { layoutRow, frameRate, petRooms, placePet, floorMargin } from './layout.js';
import { Pet } from './drawing.jsx';
import { hitTargets, ActionButton, BodyTarget, onTarget, sendHitboxesIfChanged } from './targets.jsx';

const defaultRoom = 160;

// Only moving and alerting pets change with the clock (and an alert with the current time); every
// other pet draws the same until its pose, record, room or hover changes. Skipping those drawings
// leaves the page as it was and spares the frame the work of comparing them.
export function samePetDrawing(before, after) {
  const a = before.d;
  const b = after.d;
  const mood = b.placed.mood;
  return (before.t === after.t || !(movingMoods.has(mood) || mood === 'alert'))
    && a.placed.agent === b.placed.agent && a.placed.mood === mood
    && a.x === b.x && a.top === b.top && a.height === b.height
    && before.hovered === after.hovered && before.room === after.room;
}

// A target draws the same while its box, label and action stay; its handlers are the stage's own.
export function sameTarget(before, after) {
  const a = before.target;
  const b = after.target;
  return a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h && a.label === b.label
    && a.action.kind === b.action.kind && a.action.id === b.action.id
    && a.action.url === b.action.url && a.action.cwd === b.action.cwd
    && before.onClick === after.onClick && before.setHovered === after.setHovered;
}

const StagePet = memo(Pet, samePetDrawing);
const StageBody = memo(BodyTarget, sameTarget);
const StageButton = memo(ActionButton, sameTarget);

const layerStyle = { position: 'fixed', inset: 0, overflow: 'hidden' };

// A frame is taken once it lies a whole period past the last one taken.
export function acceptsFrame(stamp, lastAcceptedStamp, rate) {
  return stamp - lastAcceptedStamp >= 1000 / rate;
}

// The row, its frame rate and each pet's room follow from the list and the width alone: worked
// out when either changes, not on every frame.
export function stageRow(agents, width) {
  const row = layoutRow(agents, width);
  return { row, rate: frameRate(row), rooms: petRooms(row), share: width / Math.max(1, row.length) };
}

export function posesAt({ row, share }, width, height, t) {
  const floor = height - floorMargin;
  return row.map((placed) =>
    placePet(placed, t, floor, width, share, speciesFor(placed.agent.type, placed.agent.seed)));
}

export function stagePoses(agents, width, height, t) {
  const laid = stageRow(agents, width);
  return { rate: laid.rate, rooms: laid.rooms, poses: posesAt(laid, width, height, t) };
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
// An accepted frame is drawn at once, inside the animation frame: left to React's scheduler it
// would be drawn in a task of its own, posted through a MessageChannel, which WebKit carries
// through its network process (two process hops a frame) and which paints a refresh later.
function useFrameClock(rate, setT) {
  const pendingFrame = useRef(null);
  const lastAcceptedStamp = useRef(0);
  useEffect(() => {
    if (rate === 0) return undefined;
    const onFrame = (stamp) => {
      if (acceptsFrame(stamp, lastAcceptedStamp.current, rate)) {
        lastAcceptedStamp.current = stamp;
        flushSync(() => setT(stamp / 1000));
      }
      pendingFrame.current = requestAnimationFrame(onFrame);
    };
    pendingFrame.current = requestAnimationFrame(onFrame);
    return () => {
      cancelAnimationFrame(pendingFrame.current);
      pendingFrame.current = null;
    };
  }, [rate, setT]);
}

export function Stage({ agents }) {
  const [t, setT] = useState(0);
  const { width, height } = useWindowSize();
  const [hovered, setHovered] = useState(null);
  const lastSentKey = useRef('');

  const laid = useMemo(() => stageRow(agents, width), [agents, width]);
  const { rate, rooms } = laid;
  const poses = posesAt(laid, width, height, t);
  const targets = hitTargets(poses);
  useFrameClock(rate, setT);

  // After every drawing, not only when the list changes: moving pets shift their boxes. Sent as
  // the drawing is committed, so that a frame leaves React's scheduler nothing to post.
  useLayoutEffect(() => {
    sendHitboxesIfChanged(targets, lastSentKey);
  });

  const bodies = [];
  const buttons = [];
  for (const target of targets) {
    const id = target.action.id;
    if (target.label === undefined) {
      bodies.push(<StageBody key={'body' + id} target={target} setHovered={setHovered} onClick={onTarget} />);
    } else {
      buttons.push(<StageButton key={target.action.kind + id} target={target} onClick={onTarget} />);
    }
  }

  return (
    <div style={layerStyle}>
      {poses.map((d) => (
        <StagePet
          key={d.placed.agent.id}
          d={d}
          t={t}
          hovered={hovered === d.placed.agent.id}
          room={rooms.get(d.placed.agent.id) ?? defaultRoom}
        />
      ))}
      {bodies}
      {buttons}
    </div>
  );
}
