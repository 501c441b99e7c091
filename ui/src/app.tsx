/**
 * The application root: the "Loading..." placeholder until start-up is done, then the routes in
 * the language read at start-up, with the operator session the start-up check found.
 */
import { useState } from 'react';
import { createBrowserRouter, RouterProvider } from 'react-router-dom';

import { appRoutes } from './frame/routes';
import { SessionProvider } from './frame/session';
import { useStartup } from './frame/startup';
import { LocaleProvider } from './i18n/locale-store';
import { LoadingPlaceholder } from './widgets/loading-placeholder';

export function App() {
  const startup = useStartup();
  const [router] = useState(() => createBrowserRouter(appRoutes));
  if (!startup.done) return <LoadingPlaceholder />;
  return (
    <LocaleProvider initialLocale={startup.locale}>
      <SessionProvider initial={startup.session}>
        <RouterProvider router={router} />
      </SessionProvider>
    </LocaleProvider>
  );
}
