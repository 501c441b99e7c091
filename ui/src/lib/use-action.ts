/**
 * `useAction()`: one busy operation of a screen at a time, with its error line.
 *
 * `run(action, fallback, onFailure?)` clears the error, marks the screen busy, runs `action`, and
 * on failure shows the operation's own message (`fallback` when it has none) and hands it to
 * `onFailure`. `setError` sets or clears the line by hand (a field check before any call).
 */
import { useCallback, useState } from 'react';

export interface Action {
  busy: boolean;
  error: string | null;
  setError: (message: string | null) => void;
  run: (action: () => Promise<void>, fallback: string, onFailure?: (message: string) => void) => Promise<void>;
}

export function messageOf(failure: unknown, fallback: string): string {
  return failure instanceof Error && failure.message ? failure.message : fallback;
}

export function useAction(): Action {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const run = useCallback(async (action: () => Promise<void>, fallback: string, onFailure?: (message: string) => void) => {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch (failure) {
      const message = messageOf(failure, fallback);
      setError(message);
      onFailure?.(message);
    } finally {
      setBusy(false);
    }
  }, []);

  return { busy, error, setError, run };
}
