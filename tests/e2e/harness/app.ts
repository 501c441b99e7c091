// One marovi-pos in browser mode on a fresh data folder, pointed at the run's local cloud. `start`
// resolves once the app has printed the address to open; `stop` ends it (and waits), `restart`
// starts it again on the same data folder. Both take variables that override the environment of
// the run for that start (for instance a cloud address nothing answers).
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { appBinary } from './paths';

export class App {
  readonly dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'marovi-e2e-data-'));
  url = '';
  private process: ChildProcess | null = null;
  private log = '';

  async start(env: NodeJS.ProcessEnv = {}): Promise<string> {
    const child = spawn(appBinary, ['--serve', '127.0.0.1:0'], {
      env: { ...process.env, ...env, MAROVI_DATA_DIR: this.dataDir },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.process = child;
    child.stderr!.on('data', (chunk) => (this.log += chunk));
    this.url = await new Promise<string>((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error(`marovi-pos printed no address:\n${out}\n${this.log}`)), 30_000);
      child.stdout!.on('data', (chunk) => {
        out += chunk;
        const match = /https?:\/\/\S+/.exec(out);
        if (match) {
          clearTimeout(timer);
          resolve(match[0]);
        }
      });
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`marovi-pos exited (${code}):\n${out}\n${this.log}`));
      });
    });
    return this.url;
  }

  /** The address of a path of the app (the cookie set by the opening URL carries the access). */
  at(route: string): string {
    return new URL(route, this.url).toString();
  }

  async stop(): Promise<void> {
    const child = this.process;
    this.process = null;
    if (!child || child.exitCode !== null) return;
    const exited = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
    await exited;
    clearTimeout(timer);
  }

  async restart(env: NodeJS.ProcessEnv = {}): Promise<string> {
    await this.stop();
    return this.start(env);
  }

  logText(): string {
    return this.log;
  }

  remove(): void {
    fs.rmSync(this.dataDir, { recursive: true, force: true });
  }
}
