/**
 * Pushes from the core (locale, sync status, operator session, ...) reach the page by long-polling
 * `events.next`. An `EventStream` runs that loop and hands each event to the subscribers of its
 * type, in sequence order.
 *
 * - `subscribe(type, handler)` registers a handler and returns the function that removes it.
 * - `onResync(handler)`: called when the core says events were missed (the poller fell behind), so
 *   a subscriber can re-read the state it follows.
 * - `start()` begins the loop; its promise resolves once the stream knows where "now" is (or the
 *   first attempt failed), so events already past are never replayed to a fresh page.
 * - `stop()` ends the loop; a poll still in flight is ignored when it returns.
 *
 * Failures of the poll are retried with a short growing back-off, except when the host refuses the
 * page's access, which no retry mends: the loop then ends. A throwing handler is logged and does
 * not stop the others. Everything runs on the page's one script thread.
 */
import type { CoreEvent, EventBatch } from './core-types';
import { isAccessRefused, call as rpcCall, type Call } from './rpc-client';

export type EventHandler = (payload: unknown, event: CoreEvent) => void;

export const kPollTimeoutMs = 25000;
export const kRetryDelaysMs = [500, 1000, 2000, 5000];

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class EventStream {
  private readonly handlers = new Map<string, Set<EventHandler>>();
  private readonly resyncHandlers = new Set<() => void>();
  private after: number | null = null;
  private run = 0; // bumped by start/stop so a stale loop ends itself
  private failures = 0;

  constructor(private readonly callCore: Call = rpcCall) {}

  subscribe(type: string, handler: EventHandler): () => void {
    let set = this.handlers.get(type);
    if (!set) this.handlers.set(type, (set = new Set()));
    set.add(handler);
    return () => set.delete(handler);
  }

  onResync(handler: () => void): () => void {
    this.resyncHandlers.add(handler);
    return () => this.resyncHandlers.delete(handler);
  }

  start(): Promise<void> {
    const run = ++this.run;
    this.after = null;
    this.failures = 0;
    let primed: () => void = () => {};
    const ready = new Promise<void>((resolve) => (primed = resolve));
    void this.loop(run, primed);
    return ready;
  }

  stop(): void {
    this.run++;
  }

  private async loop(run: number, primed: () => void): Promise<void> {
    while (run === this.run) {
      const priming = this.after === null;
      try {
        const reply = await this.callCore('events.next', {
          after: this.after ?? 0,
          timeoutMs: priming ? 0 : kPollTimeoutMs,
        });
        if (run !== this.run) break;
        this.failures = 0;
        if (!priming) this.deliver(reply);
        this.after = reply.last;
        if (priming) primed();
      } catch (error) {
        if (run !== this.run || isAccessRefused()) break;
        console.error('events.next failed:', error);
        primed();
        await sleep(kRetryDelaysMs[Math.min(this.failures++, kRetryDelaysMs.length - 1)]);
      }
    }
    primed();
  }

  private deliver(reply: EventBatch): void {
    if (reply.missed) this.resyncHandlers.forEach((handler) => guarded(handler));
    for (const event of reply.events) {
      this.handlers.get(event.type)?.forEach((handler) => guarded(() => handler(event.payload, event)));
    }
  }
}

function guarded(fn: () => void): void {
  try {
    fn();
  } catch (error) {
    console.error('Event handler failed:', error);
  }
}

/** The page's one stream of core events. */
export const coreEvents = new EventStream();
