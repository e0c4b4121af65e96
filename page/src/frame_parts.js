// Elements whose per-frame properties the frame clock writes itself, between React's drawings.
// Each part remembers the text it last wrote for each property, so a frame sets only what changed.

// A part's ref follows the element React mounts; a new element starts with nothing remembered.
export function framePart() {
  const part = { el: null, drawn: {} };
  part.ref = (el) => {
    part.el = el;
    part.drawn = {};
  };
  return part;
}

// The text React writes for a style value: numbers other than 0 in pixels (every property drawn
// per frame takes a length), everything else as its string.
export function styleText(value) {
  return typeof value === 'number' && value !== 0 ? value + 'px' : String(value);
}

export function writeStyles(part, styles) {
  const { el, drawn } = part;
  if (el === null) return;
  for (const name in styles) {
    const text = styleText(styles[name]);
    if (drawn[name] !== text) {
      drawn[name] = text;
      el.style[name] = text;
    }
  }
}

export function writeAttribute(part, name, text) {
  if (part.el === null || part.drawn[name] === text) return;
  part.drawn[name] = text;
  part.el.setAttribute(name, text);
}

// After React drew, what a part remembers may no longer be on screen: the next frame writes all.
export function forgetDrawn(part) {
  part.drawn = {};
}
