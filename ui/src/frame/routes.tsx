/**
 * The route table: a path for each screen. "/login" and "/onboarding" are drawn alone; every
 * other screen inside the frame. Each route has its own error boundary, so a failing screen
 * leaves the frame and the other screens working.
 */
import type { ReactNode } from 'react';
import { Navigate, type RouteObject } from 'react-router-dom';

import { AlertsScreen } from '../screens/alerts/alerts-screen';
import { DashboardScreen } from '../screens/dashboard/dashboard-screen';
import { InventoryScreen } from '../screens/inventory/inventory-screen';
import { LoginScreen } from '../screens/login/login-screen';
import { MarketplaceScreen } from '../screens/marketplace/marketplace-screen';
import { OnboardingScreen } from '../screens/onboarding/onboarding-screen';
import { OrdersScreen } from '../screens/orders/orders-screen';
import { PosScreen } from '../screens/pos/pos-screen';
import { RecordsScreen } from '../screens/records/records-screen';
import { ReportsScreen } from '../screens/reports/reports-screen';
import { SettingsScreen } from '../screens/settings/settings-screen';
import { ShiftsScreen } from '../screens/shifts/shifts-screen';
import { UsersScreen } from '../screens/users/users-screen';
import { AppFrame } from './app-frame';
import { RouteError } from './route-error';

const kFramedScreens: [path: string, element: ReactNode][] = [
  ['/', <DashboardScreen />],
  ['/pos', <PosScreen />],
  ['/inventory', <InventoryScreen />],
  ['/settings', <SettingsScreen />],
  ['/reports', <ReportsScreen />],
  ['/users', <UsersScreen />],
  ['/records', <RecordsScreen />],
  ['/shifts', <ShiftsScreen />],
  ['/alerts', <AlertsScreen />],
  ['/marketplace', <MarketplaceScreen />],
  ['/orders', <OrdersScreen />],
];

export const appRoutes: RouteObject[] = [
  { path: '/login', element: <LoginScreen />, errorElement: <RouteError /> },
  { path: '/onboarding', element: <OnboardingScreen />, errorElement: <RouteError /> },
  {
    element: <AppFrame />,
    errorElement: <RouteError />,
    children: kFramedScreens.map(([path, element]) => ({ path, element, errorElement: <RouteError /> })),
  },
  { path: '*', element: <Navigate to="/" replace /> },
];
