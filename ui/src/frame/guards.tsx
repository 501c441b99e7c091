/**
 * The route guards. Each runs the session check once when it is entered (without the "Loading..."
 * placeholder once start-up is over) and redirects with the history entry replaced:
 * - `SignedInGuard` (the whole frame): nobody signed in → "/login".
 * - `AdminGuard` (single screens): nobody signed in → "/login"; not an administrator → "/".
 * - `LoginGuard` ("/login"): an operator signed in → "/".
 */
import { useEffect, useState, type ReactNode } from 'react';
import { Navigate } from 'react-router-dom';

import { LoadingPlaceholder } from '../widgets/loading-placeholder';
import { useSession } from './session';

function useCheckOnEntry() {
  const { check } = useSession();
  useEffect(() => {
    void check();
  }, [check]);
}

export function SignedInGuard({ children }: { children: ReactNode }) {
  useCheckOnEntry();
  const { isLoading, isAuthenticated } = useSession();
  if (isLoading) return <LoadingPlaceholder />;
  if (!isAuthenticated) return <Navigate to="/login" replace />;
  return children;
}

export function AdminGuard({ children }: { children: ReactNode }) {
  useCheckOnEntry();
  const { isLoading, isAuthenticated, currentOperator } = useSession();
  if (isLoading) return <LoadingPlaceholder />;
  if (!isAuthenticated) return <Navigate to="/login" replace />;
  if (currentOperator?.role !== 'admin') return <Navigate to="/" replace />;
  return children;
}

export function LoginGuard({ children }: { children: ReactNode }) {
  const { isAuthenticated, check } = useSession();
  // Decided by the state at entry and by the entry's own check, not by later changes: a sign-in on
  // this screen chooses its own destination.
  const [signedIn, setSignedIn] = useState(isAuthenticated);
  useEffect(() => {
    let current = true;
    void check().then((state) => current && state.isAuthenticated && setSignedIn(true));
    return () => {
      current = false;
    };
  }, [check]);
  if (signedIn) return <Navigate to="/" replace />;
  return children;
}
