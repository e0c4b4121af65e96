// The agent record and the scan of the marker directory.
// The scan is the only place where records are made; nothing changes them afterwards.

export const toolFreshMs = 600000;

// String.prototype.trim removes exactly the white space and line terminators
// the agent files may carry: ASCII space and controls, NBSP, U+FEFF, every
// Zs space and U+2028/U+2029.
export function trimText(text) {
  return text.trim();
}

// Only "/" separates path parts: a backslash is part of a folder's name.
export function joinMarkerPath(dir, name) {
  return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

export async function readOrDefault(files, path) {
  try {
    const text = await files.readText(path);
    return typeof text === 'string' ? text : '';
  } catch {
    return '';
  }
}

export function seedFor(id, type, project) {
  return type === 'chat' && project !== '' ? 'p:' + project : id;
}

const lineFields = ['type', 'label', 'parent', 'project', 'ownerApp', 'cwd', 'repoURL', 'mode'];

// Lines end at a line feed only; a carriage return is trimmed with the rest.
export function parseAgentFile(text) {
  const lines = text.split('\n');
  const fields = {};
  lineFields.forEach((key, i) => {
    fields[key] = i < lines.length ? trimText(lines[i]) : '';
  });
  return fields;
}

// Builds a record with the fifteen keys in their fixed order (the JSON form depends on it).
export function makeRecord(id, fields, since, tool, flag, ask, thrash) {
  return {
    id,
    type: fields.type,
    label: fields.label,
    parent: fields.parent,
    project: fields.project,
    ownerApp: fields.ownerApp,
    cwd: fields.cwd,
    repoURL: fields.repoURL,
    mode: fields.mode,
    since,
    tool,
    flag,
    ask,
    thrash,
    seed: seedFor(id, fields.type, fields.project),
  };
}

// The list itself when no two entries share a key, else its first entry of each key, in order.
// Pets and their targets are drawn keyed by the agent's id, so one id must stand for one agent:
// names that are not valid UTF-8 are listed with their bad bytes replaced, and several may read
// as one id. One pass: a listing holds every side file too, hundreds of names for many agents.
export function withoutRepeats(list, keyOf) {
  const seen = new Set();
  let kept = null;  // made at the first repeat: nearly every list has none
  for (let i = 0; i < list.length; i++) {
    const key = keyOf(list[i]);
    if (!seen.has(key)) {
      seen.add(key);
      if (kept !== null) kept.push(list[i]);
    } else if (kept === null) {
      kept = list.slice(0, i);
    }
  }
  return kept ?? list;
}

const itself = (name) => name;

// Calls on `files` strictly one after another. A failed time query fails the
// whole scan; a failed listing or text read counts as empty.
export async function scanAgents(dir, now, files) {
  let names;
  try {
    names = await files.readDir(dir);
  } catch {
    return [];
  }
  const records = [];
  for (const id of Array.isArray(names) ? withoutRepeats(names, itself) : names) {
    if (id.includes('.')) continue;
    const path = joinMarkerPath(dir, id);
    const since = await files.mtime(path);
    if (since === null || since === undefined) continue;
    const fields = parseAgentFile(await readOrDefault(files, path));
    let tool = '';
    const toolTime = await files.mtime(path + '.tool');
    if (toolTime !== null && toolTime !== undefined && now - toolTime < toolFreshMs) {
      tool = trimText(await readOrDefault(files, path + '.tool'));
    }
    const flag = trimText(await readOrDefault(files, path + '.flag'));
    const ask = trimText(await readOrDefault(files, path + '.ask'));
    const thrash = trimText(await readOrDefault(files, path + '.thrash'));
    records.push(makeRecord(id, fields, since, tool, flag, ask, thrash));
  }
  // Array.prototype.sort is stable: equal times keep the listing's order.
  return records.sort((a, b) => a.since - b.since);
}

const textKeys = [
  'id', 'type', 'label', 'parent', 'project', 'ownerApp', 'cwd', 'repoURL',
  'mode', 'tool', 'flag', 'ask', 'thrash', 'seed',
];

// A received list is drawn as it comes; one that the drawing cannot take
// (not a list of complete records) must be refused before it reaches it.
export function isAgentList(value) {
  return Array.isArray(value) && value.every((r) =>
    r !== null && typeof r === 'object'
    && typeof r.since === 'number'
    && textKeys.every((k) => typeof r[k] === 'string'));
}
