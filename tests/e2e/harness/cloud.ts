// Seeds the local cloud the way a pharmacy's web portal would: a signed-up user with a pharmacy
// account, its branches (free or held by another device) and their operators. Talks to the auth
// and REST endpoints as that user, so the row-level security of the cloud applies.
import { execFile } from 'node:child_process';
import { createHash, randomUUID } from 'node:crypto';
import path from 'node:path';
import { promisify } from 'node:util';

import { buildDir, repoRoot } from './paths';

const run = promisify(execFile);

function cloud(): { url: string; key: string } {
  const url = process.env.MAROVI_CLOUD_URL;
  const key = process.env.MAROVI_CLOUD_ANON_KEY;
  if (!url || !key) throw new Error('the local cloud is not running');
  return { url, key };
}

async function send(path: string, body: unknown, token?: string): Promise<unknown> {
  const { url, key } = cloud();
  const response = await fetch(url + path, {
    method: 'POST',
    headers: {
      apikey: key,
      Authorization: `Bearer ${token ?? key}`,
      'Content-Type': 'application/json',
      Prefer: 'return=representation',
    },
    body: JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${path}: ${response.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

export const kPassword = 'secret-pass-1';
export const kManagerPin = '1234';

/** An e-mail address no earlier test used. */
export function uniqueEmail(label: string): string {
  return `${label}-${randomUUID().slice(0, 8)}@e2e.marovi.test`;
}

export interface SeedBranch {
  name: string;
  address?: string;
  held?: boolean;
}

export interface SeedOperator {
  name: string;
  role: 'admin' | 'operator';
  pin: string;
}

const kManager: SeedOperator = { name: 'Manager', role: 'admin', pin: kManagerPin };

/** A pharmacy account with its branches, each with the given operators (by default an
 * administrator "Manager" with PIN 1234). Gives the branch ids. */
export async function seedAccount(
  email: string,
  pharmacy: string,
  branches: SeedBranch[],
  operators: SeedOperator[] = [kManager],
): Promise<string[]> {
  const session = (await send('/auth/v1/signup', { email, password: kPassword, data: { entity_name: pharmacy } })) as {
    access_token: string;
    user: { id: string };
  };
  const token = session.access_token;
  const [account] = (await send(
    '/rest/v1/accounts',
    { auth_user_id: session.user.id, name: pharmacy, type: 'pharmacy', email },
    token,
  )) as { id: string }[];
  const ids: string[] = [];
  for (const branch of branches) {
    const [row] = (await send(
      '/rest/v1/branches',
      {
        account_id: account.id,
        name: branch.name,
        address: branch.address ?? null,
        is_active: true,
        pos_activated_at: branch.held ? new Date().toISOString() : null,
      },
      token,
    )) as { id: string }[];
    for (const operator of operators) {
      const pinHash = createHash('sha256').update(operator.pin).digest('hex');
      await send('/rest/v1/operators', { branch_id: row.id, name: operator.name, role: operator.role, pin_hash: pinHash }, token);
    }
    ids.push(row.id);
  }
  return ids;
}

/** The rows of a cloud table that the account's user may see, filtered by a PostgREST query
 * (e.g. "branch_id=eq.<id>"), read as that user so row-level security applies. */
export async function cloudRows(email: string, table: string, query: string): Promise<Record<string, unknown>[]> {
  const { url, key } = cloud();
  const session = (await send('/auth/v1/token?grant_type=password', { email, password: kPassword })) as { access_token: string };
  const response = await fetch(`${url}/rest/v1/${table}?${query}`, {
    headers: { apikey: key, Authorization: `Bearer ${session.access_token}` },
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${table}: ${response.status} ${text}`);
  return JSON.parse(text);
}

function localCloudDir(): string {
  const dir = process.env.MAROVI_LOCALCLOUD_DIR;
  if (!dir) throw new Error('the local cloud is not running');
  return dir;
}

/** The project's service key, which writes past row-level security as the hosted portal does. */
async function serviceKey(): Promise<string> {
  const server = path.join(buildDir, 'cloud', 'localcloud', 'marovi-localcloud');
  const { stdout } = await run(server, ['keys', '--jwt-secret-file', path.join(localCloudDir(), 'jwt-secret')]);
  const key = /^MAROVI_CLOUD_SERVICE_KEY=(.+)$/m.exec(stdout)?.[1];
  if (!key) throw new Error('marovi-localcloud printed no service key');
  return key;
}

export interface SeedNotification {
  kind: string | null;
  title: string;
  body: string;
  admin_only?: boolean;
  created_at?: string;
}

/** Notifications of the account, written as the pharmacy's back office would. Gives their ids. */
export async function addNotifications(email: string, notifications: SeedNotification[]): Promise<string[]> {
  const [account] = await cloudRows(email, 'accounts', 'select=id');
  const key = await serviceKey();
  const rows = (await sendWithKey(
    '/rest/v1/notifications',
    notifications.map((n) => ({ admin_only: false, created_at: new Date().toISOString(), ...n, account_id: account.id })),
    key,
  )) as { id: string }[];
  return rows.map((row) => row.id);
}

async function sendWithKey(route: string, body: unknown, key: string): Promise<unknown> {
  const { url } = cloud();
  const response = await fetch(url + route, {
    method: 'POST',
    headers: { apikey: key, Authorization: `Bearer ${key}`, 'Content-Type': 'application/json', Prefer: 'return=representation' },
    body: JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${route}: ${response.status} ${text}`);
  return JSON.parse(text);
}

/** Stops the local cloud (server and database), as when the network to it is gone. */
export async function stopCloud(): Promise<void> {
  await run(path.join(repoRoot, 'scripts', 'localcloud'), ['stop'], { env: { ...process.env, MAROVI_BUILD_DIR: buildDir } });
}

/** Starts the stopped local cloud again on its former address. */
export async function startCloud(): Promise<void> {
  const port = new URL(cloud().url).port;
  await run(path.join(repoRoot, 'scripts', 'localcloud'), ['start', '--port', port], { env: { ...process.env, MAROVI_BUILD_DIR: buildDir } });
}
