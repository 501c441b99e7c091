/**
 * `useMediaQuery(query)`: whether the window matches a CSS media query now; the component redraws
 * when that changes. `kWideWindowQuery` is the width from which the frame keeps its sidebar and
 * screens use their wide layout.
 */
import { useCallback, useSyncExternalStore } from 'react';

export function useMediaQuery(query: string): boolean {
  const subscribe = useCallback(
    (onChange: () => void) => {
      const list = window.matchMedia(query);
      list.addEventListener('change', onChange);
      return () => list.removeEventListener('change', onChange);
    },
    [query],
  );
  return useSyncExternalStore(subscribe, () => window.matchMedia(query).matches);
}

export const kWideWindowQuery = '(min-width: 1024px)';
