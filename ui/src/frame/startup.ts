/**
 * `useStartup()`: runs the application's start-up once and tells when it is done.
 *
 * Opens the local database (`app.init`; a failure is logged and start-up goes on, the screens then
 * see empty reads), starts reporting the page's signals and following core events, and reads the
 * stored locale (`locale.get`, "en" when it cannot be read). Returns `{done, locale}`.
 */
import { useEffect, useState } from 'react';

import { coreEvents } from '../bridge/event-stream';
import { installPageSignals } from '../bridge/page-signals';
import { call } from '../bridge/rpc-client';
import { isLocale, kDefaultLocale, type Locale } from '../i18n/dictionary';

export interface StartupState {
  done: boolean;
  locale: Locale;
}

async function readLocale(): Promise<Locale> {
  try {
    const locale = await call('locale.get');
    return isLocale(locale) ? locale : kDefaultLocale;
  } catch (error) {
    console.error('locale.get failed:', error);
    return kDefaultLocale;
  }
}

export function useStartup(): StartupState {
  const [state, setState] = useState<StartupState>({ done: false, locale: kDefaultLocale });

  useEffect(() => {
    let cancelled = false;
    let uninstallSignals = () => {};
    (async () => {
      try {
        await call('app.init');
      } catch (error) {
        console.error('Database init failed:', error);
      }
      if (cancelled) return;
      uninstallSignals = installPageSignals();
      await coreEvents.start();
      const locale = await readLocale();
      if (!cancelled) setState({ done: true, locale });
    })();
    return () => {
      cancelled = true;
      uninstallSignals();
      coreEvents.stop();
    };
  }, []);

  return state;
}
