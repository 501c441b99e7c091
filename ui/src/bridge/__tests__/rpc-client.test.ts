import { afterEach, describe, expect, it, vi } from 'vitest';

import { call, RpcError } from '../rpc-client';

function reply(body: string, status = 200) {
  return new Response(body, { status, headers: { 'Content-Type': 'application/json' } });
}

function stubFetch(answer: () => Promise<Response>) {
  const fetchMock = vi.fn(answer);
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('call', () => {
  it('posts the method and parameters to /rpc and resolves to the result', async () => {
    const fetchMock = stubFetch(async () => reply('{"result": {"value": 42}}'));

    await expect(call('settings.get', { key: 'tax_rate' })).resolves.toEqual({ value: 42 });

    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('/rpc');
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.parse(init.body as string)).toEqual({ method: 'settings.get', params: { key: 'tax_rate' } });
  });

  it('resolves a null result', async () => {
    stubFetch(async () => reply('{"result": null}'));
    await expect(call('app.init')).resolves.toBeNull();
  });

  it.each([
    [
      'an error reply',
      () => reply('{"error": {"message": "Not linked to Supabase — please sign in again."}}'),
      'Not linked to Supabase — please sign in again.',
      undefined,
    ],
    [
      'an error reply with a status',
      () => reply('{"error": {"message": "Invalid login credentials", "status": 400}}'),
      'Invalid login credentials',
      400,
    ],
    ['an HTTP error carrying an error reply', () => reply('{"error": {"message": "Forbidden"}}', 403), 'Forbidden', undefined],
    ['an HTTP error with a page that is not JSON', () => reply('<h1>Bad gateway</h1>', 502), 'Request failed (502)', 502],
    ['an HTTP error with a JSON body without error', () => reply('{}', 500), 'Request failed (500)', 500],
    ['a reply that is not JSON', () => reply('not json'), 'Unreadable reply to sync.run', undefined],
    ['a reply without result', () => reply('{"value": 1}'), 'Unreadable reply to sync.run', undefined],
  ])('turns %s into an error with its message', async (_name, answer, message, status) => {
    stubFetch(async () => answer());
    const error = await call('sync.run').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(RpcError);
    expect((error as RpcError).message).toBe(message);
    expect((error as RpcError).status).toBe(status);
  });

  it('turns a network failure into an error with its message', async () => {
    stubFetch(() => Promise.reject(new TypeError('Failed to fetch')));
    await expect(call('sync.run')).rejects.toThrow(new RpcError('Failed to fetch'));
  });
});

describe('refused access', () => {
  /** A fresh client module, since the refusal is remembered for the page's life. */
  async function freshClient() {
    vi.resetModules();
    return import('../rpc-client');
  }

  it.each([
    [403, true],
    [401, false],
    [500, false],
  ])('an answer with status %i marks the access refused: %s', async (status, refused) => {
    const client = await freshClient();
    const listener = vi.fn();
    client.subscribeAccessRefused(listener);
    stubFetch(async () => reply('{"error": {"message": "Forbidden: missing or wrong access token"}}', status));

    await expect(client.call('session.check')).rejects.toThrow('Forbidden: missing or wrong access token');
    expect(client.isAccessRefused()).toBe(refused);
    expect(listener).toHaveBeenCalledTimes(refused ? 1 : 0);
  });

  it('tells its listeners once', async () => {
    const client = await freshClient();
    const listener = vi.fn();
    const unsubscribe = client.subscribeAccessRefused(listener);
    stubFetch(async () => reply('{"error": {"message": "Forbidden"}}', 403));
    await client.call('sync.run').catch(() => {});
    await client.call('sync.run').catch(() => {});
    unsubscribe();
    expect(listener).toHaveBeenCalledTimes(1);
  });
});
