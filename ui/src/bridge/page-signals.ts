/**
 * Tells the core what the page sees of its surroundings — visibility, focus and the network
 * state — which drive the sync scheduler. `installPageSignals` reports the network state at once,
 * then each change; it returns the function that stops listening. A failed report is logged only.
 */
import type { MethodName, ParamsArgument } from './core-methods';
import { call as rpcCall, type Call } from './rpc-client';

export function installPageSignals(callCore: Call = rpcCall): () => void {
  const report = <M extends MethodName>(method: M, ...params: ParamsArgument<M>) =>
    callCore(method, ...params).catch((error) => console.error(`${method} failed:`, error));

  const onVisibility = () => report('app.visibility', { visible: document.visibilityState === 'visible' });
  const onFocus = () => report('app.focus');
  const onOnline = () => report('app.network', { online: true });
  const onOffline = () => report('app.network', { online: false });

  document.addEventListener('visibilitychange', onVisibility);
  window.addEventListener('focus', onFocus);
  window.addEventListener('online', onOnline);
  window.addEventListener('offline', onOffline);
  void report('app.network', { online: navigator.onLine });

  return () => {
    document.removeEventListener('visibilitychange', onVisibility);
    window.removeEventListener('focus', onFocus);
    window.removeEventListener('online', onOnline);
    window.removeEventListener('offline', onOffline);
  };
}
