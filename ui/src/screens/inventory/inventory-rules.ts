/**
 * The inventory screen's own rules over the lists it holds.
 *
 * - `shownProducts(products, search, category)`: the listed products the table shows: the search
 *   text (as typed, untrimmed) is empty or is contained in the lower-cased generic or brand name
 *   (lower-cased too) or, case-sensitive, in the barcode; and the category filter is empty or
 *   equals the product's category exactly. List order is kept.
 * - `lowStockProducts(products)`: the listed products the core marked low, in list order.
 * - `isLowShown(quantity)`: a total or batch quantity shown in the error colour (10 or less, a
 *   fixed limit whatever the product's own threshold).
 * - `syncNotice(result, fallback)`: the notice a finished sync cycle leaves: none when it went
 *   well, was offline or found another cycle running; else its message, or `fallback`.
 * - `batchLabel(batch)`: the batch number, or the first eight characters of its id.
 */
import type { Batch, InventoryProduct, SyncResult } from '../../bridge/core-types';

export const kNotLinkedNotice = 'This POS is not linked to a branch. Link it in Settings before managing inventory.';
export const kNotLinkedForStockNotice = 'This POS is not linked to a branch. Inventory cannot be added until it is linked.';
export const kNoticeSuffix = ' Displaying the latest data stored for this branch.';
export const kBannerNames = 5;
const kLowShownLimit = 10;

export function shownProducts(products: readonly InventoryProduct[], search: string, category: string): InventoryProduct[] {
  const lowered = search.toLowerCase();
  return products.filter(
    (product) =>
      (search === '' ||
        product.generic_name.toLowerCase().includes(lowered) ||
        (product.brand_name ?? '').toLowerCase().includes(lowered) ||
        (product.barcode ?? '').includes(search)) &&
      (category === '' || product.category === category),
  );
}

export function lowStockProducts(products: readonly InventoryProduct[]): InventoryProduct[] {
  return products.filter((product) => product.is_low_stock);
}

export function isLowShown(quantity: number): boolean {
  return quantity <= kLowShownLimit;
}

export function syncNotice(result: SyncResult, fallback: string): string | null {
  if (result.ok || result.message?.startsWith('offline')) return null;
  return result.message || fallback;
}

export function batchLabel(batch: Pick<Batch, 'id' | 'batch_number'>): string {
  return batch.batch_number || batch.id.slice(0, 8);
}
