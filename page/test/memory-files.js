// An in-memory stand-in for the host's file commands that records every call in order.
export function memoryFiles(dir, entries, { failMtime = [], failRead = [], failList = false } = {}) {
  const calls = [];
  const files = new Map(Object.entries(entries).map(([name, f]) => [dir + name, f]));
  return {
    calls,
    async readDir(path) {
      calls.push(['readDir', path]);
      if (failList) throw 'read_dir refused';
      return path === dir ? Object.keys(entries) : [];
    },
    async mtime(path) {
      calls.push(['mtime', path]);
      if (failMtime.includes(path)) throw 'mtime refused';
      return files.get(path)?.mtime ?? null;
    },
    async readText(path) {
      calls.push(['readText', path]);
      if (failRead.includes(path)) throw 'read_text refused';
      return files.get(path)?.text ?? '';
    },
  };
}
