/** How the counter names a product's brand: its brand name, or "Generic" when it has none. */
import type { Product } from '../../bridge/core-types';

export function brandOf(product: Product): string {
  return product.brand_name || 'Generic';
}
