// The build output is exactly what the host embeds: the shell, one page script,
// the sample list and the sprite images, nothing else.
import { describe, expect, test } from 'vitest';
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const dist = fileURLToPath(new URL('../../dist/', import.meta.url));
const sprites = fileURLToPath(new URL('../../sprites/', import.meta.url));
const files = readdirSync(dist, { recursive: true, withFileTypes: true })
  .filter((e) => e.isFile())
  .map((e) => (e.parentPath + '/' + e.name).slice(dist.length).replace(/^\/+/, ''))
  .sort();

describe('page build output', () => {
  test('holds the shell, one script, the sample list and the sprites only', () => {
    const scripts = files.filter((f) => f.startsWith('assets/'));
    expect(scripts).toHaveLength(1);
    expect(scripts[0]).toMatch(/^assets\/index-[A-Za-z0-9_-]{8}\.js$/);
    const expectedSprites = readdirSync(sprites, { throwIfNoEntry: false })?.filter((n) => n.endsWith('.png')) ?? [];
    expect(files).toEqual([...scripts, 'fixture.json', 'index.html', ...expectedSprites.map((n) => 'sprites/' + n)].sort());
  });

  test('the shell has the two rules, one module script and one empty root', () => {
    const shell = readFileSync(dist + 'index.html', 'utf8');
    const script = files.find((f) => f.startsWith('assets/'));
    expect(shell).toMatch(/^<!doctype html>/i);
    expect(shell).toContain('<meta charset="utf-8" />');
    expect(shell).toContain('<title>Vorn</title>');
    expect(shell.match(/<script\b[^>]*>/g)).toEqual([`<script type="module" crossorigin src="./${script}">`]);
    expect(shell.match(/<style>[\s\S]*<\/style>/)[0].replace(/\s+/g, ' ')).toBe(
      '<style> html, body, #root { margin: 0; height: 100%; background: transparent; overflow: hidden; }'
      + ' body { user-select: none; -webkit-user-select: none; cursor: default; } </style>');
    expect(shell).not.toMatch(/<link\b/);
    expect(shell.match(/<body>([\s\S]*)<\/body>/)[1].trim()).toBe('<div id="root"></div>');
  });
});
