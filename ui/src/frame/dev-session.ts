/**
 * Development switch that stands in for the operator session until it exists.
 *
 * Opening any page with `?devFrame=1` remembers the switch for this tab (sessionStorage) and signs
 * in a fake administrator, so the admin group, the sidebar footer and the lock button can be seen;
 * `?devFrame=0` or locking forgets it. Delete this module once the real session store is in place;
 * `useFrameSession` is its only entry point.
 */
import { useCallback, useState } from 'react';

export interface FrameOperator {
  name: string;
  role: string;
}

export interface FrameSession {
  currentOperator: FrameOperator | null;
  isAdmin: boolean;
  logout: () => void;
}

const kStorageKey = 'marovi-dev-frame';
const kFakeAdmin: FrameOperator = { name: 'Dev Admin', role: 'admin' };

function readSwitch(): boolean {
  const fromUrl = new URLSearchParams(window.location.search).get('devFrame');
  if (fromUrl === '1') sessionStorage.setItem(kStorageKey, '1');
  if (fromUrl === '0') sessionStorage.removeItem(kStorageKey);
  return sessionStorage.getItem(kStorageKey) === '1';
}

export function useFrameSession(): FrameSession {
  const [on, setOn] = useState(readSwitch);
  const logout = useCallback(() => {
    sessionStorage.removeItem(kStorageKey);
    setOn(false);
  }, []);
  return { currentOperator: on ? kFakeAdmin : null, isAdmin: on, logout };
}
