/**
 * The `LocaleStore`: the one current language of the whole interface.
 *
 * `LocaleProvider` holds it (starting from the locale read at start-up) and `useI18n()` gives every
 * component `locale`, `t(key, values?)`, `setLocale(locale)` and `toggleLocale()`. A change redraws
 * every component that uses the hook at once and is stored through the core (`locale.set`); a
 * "locale" event from the core (another window changed it) is followed too. A failed store is
 * logged and the interface keeps the chosen language.
 */
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import { call } from '../bridge/rpc-client';
import { coreEvents } from '../bridge/event-stream';
import { isLocale, translate, type Locale, type PlaceholderValues } from './dictionary';

export interface I18n {
  locale: Locale;
  t: (key: string, values?: PlaceholderValues) => string;
  setLocale: (locale: Locale) => void;
  toggleLocale: () => void;
}

const I18nContext = createContext<I18n | null>(null);

export function LocaleProvider({ initialLocale, children }: { initialLocale: Locale; children: ReactNode }) {
  const [locale, setLocaleState] = useState<Locale>(initialLocale);
  const current = useRef(locale);
  current.current = locale;

  const setLocale = useCallback((next: Locale) => {
    if (!isLocale(next)) return;
    current.current = next;
    setLocaleState(next);
    call('locale.set', { locale: next }).catch((error) => console.error('locale.set failed:', error));
  }, []);

  const toggleLocale = useCallback(() => setLocale(current.current === 'en' ? 'sw' : 'en'), [setLocale]);

  useEffect(() => {
    const follow = (value: unknown) => {
      if (isLocale(value)) setLocaleState(value);
    };
    const unsubscribe = coreEvents.subscribe('locale', (payload) =>
      follow((payload as { locale?: unknown } | null)?.locale),
    );
    const stopResync = coreEvents.onResync(() => {
      call('locale.get').then(follow, (error) => console.error('locale.get failed:', error));
    });
    return () => {
      unsubscribe();
      stopResync();
    };
  }, []);

  useEffect(() => {
    document.documentElement.lang = locale;
  }, [locale]);

  const value = useMemo<I18n>(
    () => ({ locale, t: (key, values) => translate(locale, key, values), setLocale, toggleLocale }),
    [locale, setLocale, toggleLocale],
  );
  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18n {
  const i18n = useContext(I18nContext);
  if (!i18n) throw new Error('useI18n needs a LocaleProvider');
  return i18n;
}
