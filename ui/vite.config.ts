import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import react from '@vitejs/plugin-react';
import { defineConfig, type Plugin } from 'vite';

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

// The development stand-in for the host's /rpc endpoint; never part of the build.
async function rpcStub(): Promise<Plugin> {
  const { rpcStubMiddleware } = await import('./dev/rpc-stub.mjs');
  return {
    name: 'marovi-rpc-stub',
    configureServer(server) {
      server.middlewares.use('/rpc', rpcStubMiddleware());
    },
    configurePreviewServer(server) {
      server.middlewares.use('/rpc', rpcStubMiddleware());
    },
  };
}

export default defineConfig(async ({ command, mode }) => ({
  plugins: [react(), iconFont(), ...(command === 'serve' && mode !== 'test' ? [await rpcStub()] : [])],
  build: { outDir: 'dist', emptyOutDir: true },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./src/test-setup.ts'],
  },
}));
