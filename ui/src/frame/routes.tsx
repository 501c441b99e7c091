/**
 * The route table: "/login" and "/onboarding" are drawn alone; every screen of the screen table
 * inside the frame, which the signed-in guard wraps as a whole; the administrator screens have the
 * administrator guard besides. Each route has its own error boundary, so a failing screen leaves
 * the frame and the other screens working.
 */
import { Suspense } from 'react';
import { Navigate, type RouteObject } from 'react-router-dom';

import { LoginScreen } from '../screens/login/login-screen';
import { LoadingPlaceholder } from '../widgets/loading-placeholder';
import { AppFrame } from './app-frame';
import { AdminGuard, LoginGuard, SignedInGuard } from './guards';
import { OnboardingRoute } from './onboarding-route';
import { RouteError } from './route-error';
import { kScreens, type ScreenRow } from './screen-table';

function framedRoute({ path, Screen, guard }: ScreenRow): RouteObject {
  const screen = (
    <Suspense fallback={<LoadingPlaceholder />}>
      <Screen />
    </Suspense>
  );
  return {
    path,
    // The key makes each administrator screen a new entry of its guard, which re-checks.
    element: guard === 'admin' ? <AdminGuard key={path}>{screen}</AdminGuard> : screen,
    errorElement: <RouteError />,
  };
}

export const appRoutes: RouteObject[] = [
  {
    path: '/login',
    element: (
      <LoginGuard>
        <LoginScreen />
      </LoginGuard>
    ),
    errorElement: <RouteError />,
  },
  { path: '/onboarding', element: <OnboardingRoute />, errorElement: <RouteError /> },
  {
    element: (
      <SignedInGuard>
        <AppFrame />
      </SignedInGuard>
    ),
    errorElement: <RouteError />,
    children: kScreens.map(framedRoute),
  },
  { path: '*', element: <Navigate to="/" replace /> },
];
