// Whether a click goes to the target the user aimed at. A click counts on a target that the
// pointer was seen moving onto, or that has stood under the pointer for a settling time; one on a
// target that just came under a resting pointer (the row closed up, a pet walked on, a button
// appeared) does nothing, and neither does the second click of a double click.

// Half a second, as browsers hold their permission prompts after they appear: longer than a
// person takes to see a change and react (about a quarter of a second), so a click already on
// its way when the target arrived falls inside it, and short enough not to be felt after a
// deliberate move.
export const settleMs = 500;

// The window takes the mouse only over the hit boxes, switched in passes about 60 ms apart, so a
// pointer that left them is unseen for at least that long. Two position changes closer than this
// are one movement the page watched; after a longer gap the pointer may have arrived unseen, and
// only the time its target has stood there counts.
export const seenGapMs = 40;

// How far apart the instants lie at which a target's past boxes are looked at: about a frame of
// the stage's clock at 24 a second, and a whole part of the settling time.
export const sampleMs = 50;

export function clickGuard() {
  return { screenX: NaN, screenY: NaN, movedAt: -Infinity, ontoKind: '', ontoId: '', onto: false };
}

// A pointer event at a screen position, `under` being the target under it then (or none).
// Only a changed position is a movement: the web view also sends events without one, after a
// layout change and when the window starts or stops taking the mouse.
export function pointerAt(guard, stamp, screenX, screenY, under) {
  if (screenX === guard.screenX && screenY === guard.screenY) return;
  const watched = stamp - guard.movedAt <= seenGapMs;
  guard.screenX = screenX;
  guard.screenY = screenY;
  guard.movedAt = stamp;
  guard.onto = watched && under !== null;
  if (guard.onto) {
    guard.ontoKind = under.action.kind;
    guard.ontoId = under.action.id;
  }
}

function isOnto(guard, target) {
  return guard.onto && guard.ontoKind === target.action.kind && guard.ontoId === target.action.id;
}

// `detail` is the platform's click count (2 for the second click of a double click, within the
// desktop's double-click time); `stoodMs` how long the target has stood under the click's point.
export function clickCounts(guard, target, detail, stoodMs) {
  if (detail > 1) return false;
  return isOnto(guard, target) || stoodMs >= settleMs;
}

// The target a click at (x, y) lands on: buttons lie above bodies, and later ones above earlier.
export function topmostAt(targets, x, y) {
  let body = null;
  for (let i = targets.length - 1; i >= 0; i--) {
    const t = targets[i];
    if (Math.abs(x - t.x) > t.w / 2 || Math.abs(y - t.y) > t.h / 2) continue;
    if (t.label !== undefined) return t;
    if (body === null) body = t;
  }
  return body;
}

// The layouts of the last moments, newest last, each drawn from `since` (ms, the page's clock)
// on. A new list comes with every scan pass, about twice a second, most often alike: a few are
// kept so that the settling time reaches back over them, even when two lists came close.
const layoutsKept = 4;

export function drawnLayouts() {
  return [];
}

export function rememberLayout(layouts, layout, since) {
  if (layouts.length > 0 && layouts[layouts.length - 1].layout === layout) return;
  layouts.push({ layout, since });
  if (layouts.length > layoutsKept) layouts.shift();
}

function layoutAt(layouts, stamp) {
  for (let i = layouts.length - 1; i >= 0; i--) if (stamp >= layouts[i].since) return layouts[i].layout;
  return null;
}

// How long, up to the settling time, the target has been the one under (x, y), looking back in
// steps over the layouts drawn; `targetsAt(layout, stampMs)` gives the targets drawn at an
// instant. Run once a click, never per frame.
export function stoodFor(layouts, target, x, y, stamp, targetsAt) {
  const { kind, id } = target.action;
  let stood = -1;
  for (let back = 0; back <= settleMs; back += sampleMs) {
    const layout = layoutAt(layouts, stamp - back);
    if (layout === null) break;
    const top = topmostAt(targetsAt(layout, stamp - back), x, y);
    if (top === null || top.action.kind !== kind || top.action.id !== id) break;
    stood = back;
  }
  return stood;
}
