/**
 * The operator session as the page sees it: a mirror of the core's `AuthStore`.
 *
 * `SessionProvider` starts from the state read at start-up and follows every "session" event of
 * the core, so the frame, the guards and the screens redraw when the operator changes.
 * `useSession()` gives the state and the actions:
 * - `check()`: the session check (re-reads the operator from the table); resolves to the new state.
 * - `signIn(operatorId, pin)`: the new state when the PIN matched, null when it did not.
 * - `lock()`: nobody signed in; the cloud session stays.
 * - `signOut()`: ends the cloud session, then nobody signed in.
 * A `check` whose call fails is logged and leaves nobody signed in.
 */
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';

import type { SessionState } from '../bridge/core-types';
import { coreEvents } from '../bridge/event-stream';
import { call } from '../bridge/rpc-client';

export const kSignedOut: SessionState = {
  currentOperator: null,
  isAuthenticated: false,
  isLoading: false,
  isAdmin: false,
  permissions: {},
};

export interface Session extends SessionState {
  check: () => Promise<SessionState>;
  signIn: (operatorId: string, pin: string) => Promise<SessionState | null>;
  lock: () => Promise<void>;
  signOut: () => Promise<void>;
}

/** The session check of the core; a failed call is logged and counts as nobody signed in. */
export async function checkSession(): Promise<SessionState> {
  try {
    return await call('session.check');
  } catch (error) {
    console.error('Session check failed:', error);
    return kSignedOut;
  }
}

const SessionContext = createContext<Session | null>(null);

export function SessionProvider({ initial, children }: { initial: SessionState; children: ReactNode }) {
  const [state, setState] = useState<SessionState>(initial);

  useEffect(() => {
    const unsubscribe = coreEvents.subscribe('session', (payload) => setState(payload as SessionState));
    const stopResync = coreEvents.onResync(() => {
      call('session.get').then(setState, (error) => console.error('session.get failed:', error));
    });
    return () => {
      unsubscribe();
      stopResync();
    };
  }, []);

  const check = useCallback(async () => {
    const next = await checkSession();
    setState(next);
    return next;
  }, []);

  const signIn = useCallback(async (operatorId: string, pin: string) => {
    const next = await call('session.signIn', { operatorId, pin });
    if (next) setState(next);
    return next;
  }, []);

  const lock = useCallback(async () => {
    setState(await call('session.lock'));
  }, []);

  const signOut = useCallback(async () => {
    setState(await call('session.signOut'));
  }, []);

  const value = useMemo<Session>(() => ({ ...state, check, signIn, lock, signOut }), [state, check, signIn, lock, signOut]);
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): Session {
  const session = useContext(SessionContext);
  if (!session) throw new Error('useSession needs a SessionProvider');
  return session;
}
