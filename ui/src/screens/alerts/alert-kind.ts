/** The icon of a notification by its kind: a receipt for orders, money for payments, else a megaphone. */
export function alertIcon(kind: string | null | undefined): string {
  if (kind === 'order') return 'receipt';
  if (kind === 'payment') return 'payments';
  return 'campaign';
}
