import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { CoreEvent } from '../core-types';
import { EventStream, kPollTimeoutMs, kRetryDelaysMs } from '../event-stream';
import type { Call } from '../rpc-client';

type Params = { after: number; timeoutMs: number };

/** A fake `events.next`: answers each poll from a script of replies, then never answers. */
function scriptedCore(replies: Array<(p: Params) => unknown>) {
  const polls: Params[] = [];
  const callCore = vi.fn(async (method: string, params?: object) => {
    expect(method).toBe('events.next');
    const p = params as Params;
    polls.push(p);
    const next = replies.shift();
    if (!next) return new Promise(() => {});
    return next(p);
  }) as unknown as Call;
  return { callCore, polls };
}

const event = (seq: number, type: string, payload: unknown): CoreEvent => ({ seq, type, payload });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('EventStream', () => {
  it('skips events from before the start and delivers later ones by type, in order', async () => {
    const { callCore, polls } = scriptedCore([
      () => ({ events: [event(7, 'locale', { locale: 'sw' })], last: 7, missed: false }),
      () => ({
        events: [event(8, 'locale', { locale: 'en' }), event(9, 'sync', {}), event(10, 'locale', { locale: 'sw' })],
        last: 10,
        missed: false,
      }),
    ]);
    const stream = new EventStream(callCore);
    const seen: unknown[] = [];
    stream.subscribe('locale', (payload) => seen.push(payload));

    await stream.start();
    await vi.waitFor(() => expect(polls).toHaveLength(3));
    stream.stop();

    expect(seen).toEqual([{ locale: 'en' }, { locale: 'sw' }]);
    expect(polls).toEqual([
      { after: 0, timeoutMs: 0 },
      { after: 7, timeoutMs: kPollTimeoutMs },
      { after: 10, timeoutMs: kPollTimeoutMs },
    ]);
  });

  it('tells resync subscribers when events were missed, and keeps going past a failing handler', async () => {
    const { callCore, polls } = scriptedCore([
      () => ({ events: [], last: 1, missed: false }),
      () => ({ events: [event(300, 'locale', { locale: 'sw' })], last: 300, missed: true }),
    ]);
    const stream = new EventStream(callCore);
    const resync = vi.fn();
    const delivered = vi.fn();
    stream.onResync(resync);
    stream.subscribe('locale', () => {
      throw new Error('boom');
    });
    stream.subscribe('locale', delivered);

    await stream.start();
    await vi.waitFor(() => expect(polls).toHaveLength(3));
    stream.stop();

    expect(resync).toHaveBeenCalledOnce();
    expect(delivered).toHaveBeenCalledWith({ locale: 'sw' }, event(300, 'locale', { locale: 'sw' }));
  });

  it('retries a failed poll after a short back-off, from where it was', async () => {
    vi.useFakeTimers();
    const { callCore, polls } = scriptedCore([
      () => ({ events: [], last: 4, missed: false }),
      () => Promise.reject(new Error('Failed to fetch')),
      () => Promise.reject(new Error('Failed to fetch')),
      () => ({ events: [event(5, 'sync', 'ok')], last: 5, missed: false }),
    ]);
    const stream = new EventStream(callCore);
    const delivered = vi.fn();
    stream.subscribe('sync', delivered);

    await stream.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(polls).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(kRetryDelaysMs[0]);
    expect(polls).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(kRetryDelaysMs[1]);
    stream.stop();

    expect(polls.slice(1).map((p) => p.after)).toEqual([4, 4, 4, 5]);
    expect(delivered).toHaveBeenCalledWith('ok', event(5, 'sync', 'ok'));
  });

  it('delivers nothing after stop, and an unsubscribed handler gets nothing', async () => {
    let answerPoll: (value: unknown) => void = () => {};
    const { callCore } = scriptedCore([
      () => ({ events: [], last: 0, missed: false }),
      () => new Promise((resolve) => (answerPoll = resolve)),
    ]);
    const stream = new EventStream(callCore);
    const kept = vi.fn();
    const removed = vi.fn();
    stream.subscribe('locale', kept);
    stream.subscribe('locale', removed)();

    await stream.start();
    await vi.waitFor(() => expect(callCore).toHaveBeenCalledTimes(2));
    stream.stop();
    answerPoll({ events: [event(1, 'locale', { locale: 'sw' })], last: 1, missed: false });
    await new Promise((resolve) => setTimeout(resolve, 0));

    expect(kept).not.toHaveBeenCalled();
    expect(removed).not.toHaveBeenCalled();
  });
});
