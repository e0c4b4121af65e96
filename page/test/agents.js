// Small record builders for the tests.
export function agent(id, fields = {}) {
  return {
    id, type: 'chat', label: '', parent: '', project: '', ownerApp: '', cwd: '', repoURL: '', mode: '',
    since: 0, tool: '', flag: '', ask: '', thrash: '', seed: id, ...fields,
  };
}

export const child = (id, parent, fields = {}) => agent(id, { type: 'Explore', parent, ...fields });
