/**
 * The one client of the core's `/rpc` endpoint.
 *
 * `call(method, params)` posts `{method, params}` and resolves to the reply's `result`, both typed
 * by the core's method map (`core-methods.ts`). Every
 * failure — an error reply, an HTTP error, a network failure, a reply that is not JSON — rejects
 * with an `RpcError` whose message is the operation's own message, unchanged, so screens can show
 * it as it is. Calls are independent; any number may be in flight at once.
 *
 * A 403 answer means the host refuses this page itself (browser mode opened without its per-run
 * access token): no later call can succeed, so the client remembers it. `isAccessRefused()` tells
 * whether that happened and `subscribeAccessRefused(listener)` calls `listener` when it does; it
 * returns the function that removes the listener.
 */
import type { MethodName, ParamsArgument, ResultOf } from './core-methods';

export class RpcError extends Error {
  /** The HTTP-like status the operation reported, when it reported one. */
  readonly status?: number;

  constructor(message: string, status?: number) {
    super(message);
    this.name = 'RpcError';
    this.status = status;
  }
}

const kAccessRefusedStatus = 403;
let accessRefused = false;
const accessListeners = new Set<() => void>();

export function isAccessRefused(): boolean {
  return accessRefused;
}

export function subscribeAccessRefused(listener: () => void): () => void {
  accessListeners.add(listener);
  return () => accessListeners.delete(listener);
}

function refuseAccess(): void {
  if (accessRefused) return;
  accessRefused = true;
  accessListeners.forEach((listener) => listener());
}

interface ErrorReply {
  error: { message?: unknown; status?: unknown };
}

function isErrorReply(body: unknown): body is ErrorReply {
  return typeof body === 'object' && body !== null && 'error' in body && !!body.error;
}

function errorFromReply(reply: ErrorReply, httpStatus: number): RpcError {
  const { message, status } = reply.error;
  const text = typeof message === 'string' && message !== '' ? message : `Request failed (${httpStatus})`;
  return new RpcError(text, typeof status === 'number' ? status : undefined);
}

export async function call<M extends MethodName>(method: M, ...[params]: ParamsArgument<M>): Promise<ResultOf<M>> {
  let response: Response;
  try {
    response = await fetch('/rpc', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ method, params: params ?? {} }),
    });
  } catch (error) {
    throw new RpcError(error instanceof Error ? error.message : String(error));
  }
  if (response.status === kAccessRefusedStatus) refuseAccess();

  let body: unknown;
  try {
    body = await response.json();
  } catch {
    // An HTTP error page is not JSON: its status says more than the parse failure does.
    if (!response.ok) throw new RpcError(`Request failed (${response.status})`, response.status);
    throw new RpcError(`Unreadable reply to ${method}`);
  }

  if (isErrorReply(body)) throw errorFromReply(body, response.status);
  if (!response.ok) throw new RpcError(`Request failed (${response.status})`, response.status);
  if (typeof body !== 'object' || body === null || !('result' in body)) {
    throw new RpcError(`Unreadable reply to ${method}`);
  }
  return body.result as ResultOf<M>;
}

/** The shape of `call`, so modules that use the bridge can be handed a fake in tests. */
export type Call = typeof call;
