/**
 * The screens inside the frame, one row each: the path, the screen (loaded when first opened),
 * who may open it, and its entry in the navigation sidebar. The rows are in the sidebar's order;
 * the sidebar shows the "operator" section to everyone and the "admin" section to administrators.
 */
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

/** "signed-in": any operator; "admin": administrators only. */
export type ScreenGuard = 'signed-in' | 'admin';
export type NavSection = 'operator' | 'admin';

export interface ScreenRow {
  path: string;
  Screen: LazyExoticComponent<ComponentType>;
  guard: ScreenGuard;
  section: NavSection;
  icon: string;
  labelKey: string;
}

const loaded = (load: () => Promise<ComponentType>) => lazy(async () => ({ default: await load() }));

export const kScreens: readonly ScreenRow[] = [
  {
    path: '/',
    Screen: loaded(async () => (await import('../screens/dashboard/dashboard-screen')).DashboardScreen),
    guard: 'signed-in',
    section: 'operator',
    icon: 'dashboard',
    labelKey: 'nav.dashboard',
  },
  {
    path: '/pos',
    Screen: loaded(async () => (await import('../screens/pos/pos-screen')).PosScreen),
    guard: 'signed-in',
    section: 'operator',
    icon: 'point_of_sale',
    labelKey: 'nav.pos',
  },
  {
    path: '/inventory',
    Screen: loaded(async () => (await import('../screens/inventory/inventory-screen')).InventoryScreen),
    guard: 'signed-in',
    section: 'operator',
    icon: 'inventory_2',
    labelKey: 'nav.inventory',
  },
  {
    path: '/shifts',
    Screen: loaded(async () => (await import('../screens/shifts/shifts-screen')).ShiftsScreen),
    guard: 'signed-in',
    section: 'operator',
    icon: 'schedule',
    labelKey: 'nav.shifts',
  },
  {
    path: '/settings',
    Screen: loaded(async () => (await import('../screens/settings/settings-screen')).SettingsScreen),
    guard: 'signed-in',
    section: 'operator',
    icon: 'settings',
    labelKey: 'nav.settings',
  },
  {
    path: '/alerts',
    Screen: loaded(async () => (await import('../screens/alerts/alerts-screen')).AlertsScreen),
    guard: 'signed-in',
    section: 'operator',
    icon: 'notifications',
    labelKey: 'nav.alerts',
  },
  {
    path: '/reports',
    Screen: loaded(async () => (await import('../screens/reports/reports-screen')).ReportsScreen),
    guard: 'admin',
    section: 'admin',
    icon: 'analytics',
    labelKey: 'nav.reports',
  },
  {
    path: '/users',
    Screen: loaded(async () => (await import('../screens/users/users-screen')).UsersScreen),
    guard: 'admin',
    section: 'admin',
    icon: 'group',
    labelKey: 'nav.users',
  },
  {
    path: '/records',
    Screen: loaded(async () => (await import('../screens/records/records-screen')).RecordsScreen),
    guard: 'admin',
    section: 'admin',
    icon: 'receipt_long',
    labelKey: 'nav.records',
  },
  {
    path: '/marketplace',
    Screen: loaded(async () => (await import('../screens/marketplace/marketplace-screen')).MarketplaceScreen),
    guard: 'signed-in',
    section: 'admin',
    icon: 'store',
    labelKey: 'nav.marketplace',
  },
  {
    path: '/orders',
    Screen: loaded(async () => (await import('../screens/orders/orders-screen')).OrdersScreen),
    guard: 'admin',
    section: 'admin',
    icon: 'receipt',
    labelKey: 'nav.orders',
  },
];
