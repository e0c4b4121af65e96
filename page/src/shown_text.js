// The most characters of any one text the page draws. A line this long is already wider than any
// monitor; drawing an agent's runaway megabyte would cost layout time on every frame.
export const shownTextLimit = 200;

// The text as drawn: cut after shownTextLimit UTF-16 units (never inside a surrogate pair) and
// marked with an ellipsis. The record keeps the whole text.
export function shownText(text) {
  if (text.length <= shownTextLimit) return text;
  const code = text.charCodeAt(shownTextLimit - 1);
  const end = code >= 0xd800 && code <= 0xdbff ? shownTextLimit - 1 : shownTextLimit;
  return text.slice(0, end) + '\u2026';
}
