/**
 * `useStartup()`: runs the application's start-up once and tells when it is done.
 *
 * In this order: open the local database (`app.init`; a failure is logged as "Database init
 * failed:" and start-up goes on, the screens then see empty reads); then start the sync scheduler
 * and the cloud link check (`cloud.check`, not awaited, its failure ignored). The session check
 * runs at the same time as the database start. Meanwhile the page's signals and the core's event
 * stream are started and the stored locale is read (`locale.get`, "en" when it cannot be read).
 * Returns `{done, locale, session}`; the scheduler is stopped when the root goes away.
 */
import { useEffect, useState } from 'react';

import { coreEvents } from '../bridge/event-stream';
import { installPageSignals } from '../bridge/page-signals';
import { call } from '../bridge/rpc-client';
import { isLocale, kDefaultLocale, type Locale } from '../i18n/dictionary';
import type { SessionState } from '../bridge/core-types';
import { checkSession, kSignedOut } from './session';

export interface StartupState {
  done: boolean;
  locale: Locale;
  session: SessionState;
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

async function startDatabaseAndSync(): Promise<void> {
  try {
    await call('app.init');
  } catch (error) {
    console.error('Database init failed:', error);
  }
  call('sync.startScheduler').catch((error) => console.error('sync.startScheduler failed:', error));
  call('cloud.check').catch(() => {});
}

export function useStartup(): StartupState {
  const [state, setState] = useState<StartupState>({ done: false, locale: kDefaultLocale, session: kSignedOut });

  useEffect(() => {
    let cancelled = false;
    let uninstallSignals = () => {};
    (async () => {
      // Events first, so no session or locale change made during start-up is missed.
      await coreEvents.start();
      if (cancelled) return;
      uninstallSignals = installPageSignals();
      const [, session, locale] = await Promise.all([startDatabaseAndSync(), checkSession(), readLocale()]);
      if (!cancelled) setState({ done: true, locale, session });
    })();
    return () => {
      cancelled = true;
      uninstallSignals();
      coreEvents.stop();
      call('sync.stopScheduler').catch((error) => console.error('sync.stopScheduler failed:', error));
    };
  }, []);

  return state;
}
