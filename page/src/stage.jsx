// The stage: lays out the agent list, draws pets, body targets and buttons on
// one frame clock, and reports the targets to the host after each drawing.
import { useEffect, useRef, useState } from 'react';
import { speciesFor } from './species.js';
import { layoutRow, frameRate, petRooms, placePet, floorMargin } from './layout.js';
import { Pet } from './drawing.jsx';
import { hitTargets, ActionButton, BodyTarget, onTarget, sendHitboxesIfChanged } from './targets.jsx';

const defaultRoom = 160;

const layerStyle = { position: 'fixed', inset: 0, overflow: 'hidden' };

// A frame is taken once it lies a whole period past the last one taken.
export function acceptsFrame(stamp, lastAcceptedStamp, rate) {
  return stamp - lastAcceptedStamp >= 1000 / rate;
}

export function stagePoses(agents, width, height, t) {
  const row = layoutRow(agents, width);
  const rate = frameRate(row);
  const floor = height - floorMargin;
  const share = width / Math.max(1, row.length);
  const rooms = petRooms(row);
  const poses = row.map((placed) =>
    placePet(placed, t, floor, width, share, speciesFor(placed.agent.type, placed.agent.seed)));
  return { rate, rooms, poses };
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
function useFrameClock(rate, setT) {
  const pendingFrame = useRef(null);
  const lastAcceptedStamp = useRef(0);
  useEffect(() => {
    if (rate === 0) return undefined;
    const onFrame = (stamp) => {
      if (acceptsFrame(stamp, lastAcceptedStamp.current, rate)) {
        lastAcceptedStamp.current = stamp;
        setT(stamp / 1000);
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

  const { rate, rooms, poses } = stagePoses(agents, width, height, t);
  const targets = hitTargets(poses);
  useFrameClock(rate, setT);

  // After every drawing, not only when the list changes: moving pets shift their boxes.
  useEffect(() => {
    sendHitboxesIfChanged(targets, lastSentKey);
  });

  const bodies = [];
  const buttons = [];
  for (const target of targets) {
    const id = target.action.id;
    if (target.label === undefined) {
      bodies.push(<BodyTarget key={'body' + id} target={target} setHovered={setHovered} onClick={onTarget} />);
    } else {
      buttons.push(<ActionButton key={target.action.kind + id} target={target} onClick={onTarget} />);
    }
  }

  return (
    <div style={layerStyle}>
      {poses.map((d) => (
        <Pet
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
