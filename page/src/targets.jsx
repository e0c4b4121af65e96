// Click targets over the pets, the clicks they turn into host commands, and
// the hit boxes that tell the host where the window takes the mouse.
import { spriteAspect } from './layout.js';
import { inHost, sendHitboxes, answerAsk, dismissAlert, openLink, startFresh } from './bridge.js';

export const askButton = { w: 62, h: 26, gap: 8, rowAbove: 58 };
export const freshButton = { w: 92, h: 26, rowAbove: 58 };

const askOffset = askButton.gap / 2 + askButton.w / 2;
const bodyWidthShare = 0.8;

export function hitTargets(poses) {
  const targets = [];
  for (const { placed, x, top, height } of poses) {
    const a = placed.agent;
    if (a.ask !== '') {
      const y = top - askButton.rowAbove;
      targets.push({ x: x - askOffset, y, w: askButton.w, h: askButton.h, action: { kind: 'allow', id: a.id }, label: 'Allow' });
      targets.push({ x: x + askOffset, y, w: askButton.w, h: askButton.h, action: { kind: 'deny', id: a.id }, label: 'Deny' });
    } else if (a.thrash !== '') {
      targets.push({
        x, y: top - freshButton.rowAbove, w: freshButton.w, h: freshButton.h,
        action: { kind: 'fresh', id: a.id, cwd: a.cwd }, label: 'Start fresh',
      });
    }
    targets.push({
      x,
      y: top + height / 2,
      w: height * spriteAspect * bodyWidthShare,
      h: height,
      action: placed.mood === 'alert' ? { kind: 'dismiss', id: a.id } : { kind: 'open', id: a.id, url: a.repoURL },
    });
  }
  return targets;
}

const ignore = () => {};

// Clicks are sent and forgotten: the page changes only when a later scan shows the effect.
export function onTarget(target) {
  const { kind, id } = target.action;
  let sent;
  if (kind === 'allow' || kind === 'deny') sent = answerAsk(id, kind);
  else if (kind === 'dismiss') sent = dismissAlert(id);
  else if (kind === 'fresh') sent = startFresh(target.action.cwd);
  else if (kind === 'open' && target.action.url !== '') sent = openLink(target.action.url);
  sent?.catch(ignore);
}

// Where a target's box lies: the part of its style that follows its pet on every frame.
export function targetPlace({ x, y, w, h }) {
  return { left: x, top: y, width: w, height: h };
}

// A box centred on the target with its full size: the rectangle the host gets as its hit box.
function targetBox(target) {
  return { position: 'absolute', ...targetPlace(target), transform: 'translate(-50%,-50%)' };
}

// A body element is the same element whatever its click does; a button is one per kind.
export function targetKey(target) {
  return (target.label === undefined ? 'body' : target.action.kind) + target.action.id;
}

const buttonColours = { allow: '#38B359', deny: '#CC4242' };
const otherButtonColour = '#4C70DB';

export function ActionButton({ target, onClick, part }) {
  return (
    <div
      ref={part?.ref}
      onClick={(event) => onClick(target, event)}
      style={{
        ...targetBox(target),
        background: buttonColours[target.action.kind] ?? otherButtonColour,
        borderRadius: 999,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        font: '700 11px ui-sans-serif, system-ui',
        color: '#fff',
        cursor: 'pointer',
        boxShadow: '0 2px 8px rgba(0,0,0,.45)',
      }}
    >
      {target.label}
    </div>
  );
}

// An invisible box over a pet's body: it marks the hovered agent and takes the click.
export function BodyTarget({ target, setHovered, onClick, part }) {
  const id = target.action.id;
  return (
    <div
      ref={part?.ref}
      onMouseEnter={() => setHovered(id)}
      onMouseLeave={() => setHovered((current) => (current === id ? null : current))}
      onClick={(event) => onClick(target, event)}
      style={{ ...targetBox(target), cursor: 'pointer' }}
    />
  );
}

// Nearest whole number, halves toward +infinity; -0 is written "0".
export function keyNumber(v) {
  const r = Math.round(v);
  return r === 0 ? '0' : String(r);
}

export function hitboxKey(targets) {
  return targets
    .map((t) => t.action.kind + keyNumber(t.x) + ',' + keyNumber(t.y))
    .join('|');
}

// Sends the boxes only when a kind or a rounded centre changed since the last send;
// `lastKey` is the stage's holder ({ current }) that survives drawings.
export function sendHitboxesIfChanged(targets, lastKey) {
  if (!inHost()) return;
  const key = hitboxKey(targets);
  if (key === lastKey.current) return;
  lastKey.current = key;
  sendHitboxes(targets.map(({ x, y, w, h }) => ({ x, y, w, h })));
}
