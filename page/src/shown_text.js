// Texts as drawn. An agent's file can hold a megabyte on one line; laying out all of it would cost
// time on every frame, yet a line can show no more than its box is wide. So a text is cut where it
// could not be seen anyway: past as many characters as the narrowest glyph fits across the box.

// The narrowest advance a character is counted with, in ems: below every printable glyph of the
// fonts the page's families resolve to (about 0.27 em for DejaVu Sans's apostrophe, 0.19 em for
// Liberation Sans's), so a cut text always runs past its box.
export const narrowestAdvance = 0.15;

// How many UTF-16 units of a text drawn `fontPx` high can show across `boxPx`, at most.
export function visibleUnits(boxPx, fontPx) {
  return Math.ceil(Math.max(0, boxPx) / (fontPx * narrowestAdvance));
}

// The text cut after `limit` UTF-16 units (never inside a surrogate pair) and marked with an
// ellipsis; a text that fits stays whole. The record keeps the whole text.
export function shownText(text, limit) {
  if (text.length <= limit) return text;
  const code = text.charCodeAt(limit - 1);
  const end = code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit;
  return text.slice(0, end) + '\u2026';
}
