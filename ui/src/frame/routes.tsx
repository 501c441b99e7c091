/**
 * The route table: a path for each screen, with the guard that decides who may open it. "/login"
 * and "/onboarding" are drawn alone; every other screen inside the frame, which the signed-in guard
 * wraps as a whole; the administrator screens have the administrator guard besides. Each route has
 * its own error boundary, so a failing screen leaves the frame and the other screens working.
 */
import type { ReactNode } from 'react';
import { Navigate, type RouteObject } from 'react-router-dom';

import { AlertsScreen } from '../screens/alerts/alerts-screen';
import { DashboardScreen } from '../screens/dashboard/dashboard-screen';
import { InventoryScreen } from '../screens/inventory/inventory-screen';
import { LoginScreen } from '../screens/login/login-screen';
import { MarketplaceScreen } from '../screens/marketplace/marketplace-screen';
import { OrdersScreen } from '../screens/orders/orders-screen';
import { PosScreen } from '../screens/pos/pos-screen';
import { RecordsScreen } from '../screens/records/records-screen';
import { ReportsScreen } from '../screens/reports/reports-screen';
import { SettingsScreen } from '../screens/settings/settings-screen';
import { ShiftsScreen } from '../screens/shifts/shifts-screen';
import { UsersScreen } from '../screens/users/users-screen';
import { AppFrame } from './app-frame';
import { AdminGuard, LoginGuard, SignedInGuard } from './guards';
import { OnboardingRoute } from './onboarding-route';
import { RouteError } from './route-error';

const kFramedScreens: [path: string, element: ReactNode, adminOnly: boolean][] = [
  ['/', <DashboardScreen />, false],
  ['/pos', <PosScreen />, false],
  ['/inventory', <InventoryScreen />, false],
  ['/settings', <SettingsScreen />, false],
  ['/reports', <ReportsScreen />, true],
  ['/users', <UsersScreen />, true],
  ['/records', <RecordsScreen />, true],
  ['/shifts', <ShiftsScreen />, false],
  ['/alerts', <AlertsScreen />, false],
  ['/marketplace', <MarketplaceScreen />, false],
  ['/orders', <OrdersScreen />, true],
];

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
    children: kFramedScreens.map(([path, element, adminOnly]) => ({
      path,
      // The key makes each administrator screen a new entry of its guard, which re-checks.
      element: adminOnly ? <AdminGuard key={path}>{element}</AdminGuard> : element,
      errorElement: <RouteError />,
    })),
  },
  { path: '*', element: <Navigate to="/" replace /> },
];
