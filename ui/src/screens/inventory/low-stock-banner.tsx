/** The warning over the inventory table: how many listed products are low, and the first names. */
import type { InventoryProduct } from '../../bridge/core-types';
import { Icon } from '../../widgets/icon';
import { kBannerNames } from './inventory-rules';

export function LowStockBanner({ products }: { products: InventoryProduct[] }) {
  return (
    <div className="inventory-low-banner" role="status">
      <Icon name="warning" />
      <span className="inventory-low-count">{products.length} products low on stock</span>
      <ul className="inventory-low-names">
        {products.slice(0, kBannerNames).map((product) => (
          <li key={product.id} className="inventory-chip">
            {product.generic_name}
          </li>
        ))}
      </ul>
    </div>
  );
}
