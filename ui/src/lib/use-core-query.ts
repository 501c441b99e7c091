/**
 * `useCoreQuery(load)`: reads something from the core when the component is drawn first and on
 * `reload()`. Gives `data` (undefined until the first read ends, kept from the last good read),
 * `error` (the last read's message, or null) and `loading`. An answer that arrives after the
 * component went away, or after a newer read began, is dropped. `load` is read once per call
 * of `reload`, so it may change between draws.
 */
import { useCallback, useEffect, useRef, useState } from 'react';

import { messageOf } from './use-action';

export interface CoreQuery<T> {
  data: T | undefined;
  error: string | null;
  loading: boolean;
  reload: () => Promise<void>;
}

export function useCoreQuery<T>(load: () => Promise<T>): CoreQuery<T> {
  const [data, setData] = useState<T>();
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const latestLoad = useRef(load);
  latestLoad.current = load;
  const generation = useRef(0);

  const reload = useCallback(async () => {
    const mine = ++generation.current;
    setLoading(true);
    try {
      const value = await latestLoad.current();
      if (mine !== generation.current) return;
      setData(value);
      setError(null);
    } catch (failure) {
      if (mine !== generation.current) return;
      setError(messageOf(failure, 'Reading failed'));
    } finally {
      if (mine === generation.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void reload();
    return () => {
      generation.current++;
    };
  }, [reload]);

  return { data, error, loading, reload };
}
