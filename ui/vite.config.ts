import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import react from '@vitejs/plugin-react';
import type { Plugin, ProxyOptions } from 'vite';
import { defineConfig } from 'vitest/config';

const require = createRequire(import.meta.url);
const iconFontPath = require.resolve('material-symbols/material-symbols-outlined.woff2');
const iconFontUrl = '/fonts/material-symbols-outlined.woff2';

// Serves the icon font from its npm package at a fixed URL, and writes it to the same path of
// the build, so the style sheet can name it and icons show without a network.
function iconFont(): Plugin {
  return {
    name: 'marovi-icon-font',
    configureServer(server) {
      server.middlewares.use(iconFontUrl, (_req, res) => {
        res.setHeader('Content-Type', 'font/woff2');
        res.end(readFileSync(iconFontPath));
      });
    },
    generateBundle() {
      this.emitFile({
        type: 'asset',
        fileName: iconFontUrl.slice(1),
        source: readFileSync(iconFontPath),
      });
    },
  };
}

// The development server sends the page's /rpc calls to a running `marovi-pos --serve`, named by
// the link it printed at start (MAROVI_SERVE_URL, with its token). The host takes the token from a
// header and refuses foreign origins, so the proxy adds the one and drops the page's own origin.
function rpcProxy(): Record<string, ProxyOptions> {
  const link = process.env.MAROVI_SERVE_URL;
  if (!link) return {};
  const { origin, searchParams } = new URL(link);
  return {
    '/rpc': {
      target: origin,
      changeOrigin: true,
      headers: { 'X-Marovi-Token': searchParams.get('token') ?? '' },
      configure: (proxy) => proxy.on('proxyReq', (request) => request.removeHeader('origin')),
    },
  };
}

export default defineConfig({
  plugins: [react(), iconFont()],
  server: { proxy: rpcProxy() },
  build: { outDir: 'dist', emptyOutDir: true },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./src/test-setup.ts'],
    testTimeout: 20_000,
  },
});
