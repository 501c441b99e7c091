/**
 * The application root: the "Loading..." placeholder until start-up is done, then the routes in
 * the language read at start-up, with the operator session the start-up check found. When the
 * host refuses the page's calls (browser mode without its access link), the page that says so
 * replaces everything, whenever that is found out.
 */
import { useState, useSyncExternalStore } from 'react';
import { createBrowserRouter, RouterProvider } from 'react-router-dom';

import { isAccessRefused, subscribeAccessRefused } from './bridge/rpc-client';
import { AccessRefusedPage } from './frame/access-refused-page';
import { appRoutes } from './frame/routes';
import { SessionProvider } from './frame/session';
import { useStartup } from './frame/startup';
import { LocaleProvider } from './i18n/locale-store';
import { LoadingPlaceholder } from './widgets/loading-placeholder';

export function App() {
  const startup = useStartup();
  const refused = useSyncExternalStore(subscribeAccessRefused, isAccessRefused);
  const [router] = useState(() => createBrowserRouter(appRoutes));
  if (refused) return <AccessRefusedPage />;
  if (!startup.done) return <LoadingPlaceholder />;
  return (
    <LocaleProvider initialLocale={startup.locale}>
      <SessionProvider initial={startup.session}>
        <RouterProvider router={router} />
      </SessionProvider>
    </LocaleProvider>
  );
}
