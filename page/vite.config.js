import { readdirSync, readFileSync, existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

const spritesDir = fileURLToPath(new URL('./sprites/', import.meta.url));

// The sprite images are shipped as they are, under sprites/, next to the page.
function copySprites() {
  return {
    name: 'vorn-copy-sprites',
    apply: 'build',
    generateBundle() {
      if (!existsSync(spritesDir)) return;
      for (const name of readdirSync(spritesDir).filter((n) => n.endsWith('.png')).sort()) {
        this.emitFile({ type: 'asset', fileName: 'sprites/' + name, source: readFileSync(spritesDir + name) });
      }
    },
  };
}

export default defineConfig({
  base: './',
  esbuild: { jsx: 'automatic' },
  publicDir: 'public',
  plugins: [copySprites()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    // Keep the shell's two rules as written.
    cssMinify: false,
    rollupOptions: {
      output: { entryFileNames: 'assets/index-[hash].js' },
    },
  },
  test: {
    include: ['test/*.test.{js,jsx}'],
  },
});
