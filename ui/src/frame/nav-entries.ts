/** The entries of the navigation sidebar, in their order: every operator's, then the administrator's. */

export interface NavEntry {
  path: string;
  icon: string;
  labelKey: string;
}

export const kOperatorEntries: readonly NavEntry[] = [
  { path: '/', icon: 'dashboard', labelKey: 'nav.dashboard' },
  { path: '/pos', icon: 'point_of_sale', labelKey: 'nav.pos' },
  { path: '/inventory', icon: 'inventory_2', labelKey: 'nav.inventory' },
  { path: '/shifts', icon: 'schedule', labelKey: 'nav.shifts' },
  { path: '/settings', icon: 'settings', labelKey: 'nav.settings' },
  { path: '/alerts', icon: 'notifications', labelKey: 'nav.alerts' },
];

export const kAdminEntries: readonly NavEntry[] = [
  { path: '/reports', icon: 'analytics', labelKey: 'nav.reports' },
  { path: '/users', icon: 'group', labelKey: 'nav.users' },
  { path: '/records', icon: 'receipt_long', labelKey: 'nav.records' },
  { path: '/marketplace', icon: 'store', labelKey: 'nav.marketplace' },
  { path: '/orders', icon: 'receipt', labelKey: 'nav.orders' },
];
