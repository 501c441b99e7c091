/**
 * The inventory table: one row per shown product. Only the rows in view (and a few around them)
 * are drawn, so tens of thousands of products scroll and filter smoothly; spacer rows keep the
 * scroll height of the whole list.
 *
 * Clicking the product cell calls `onChoose`; administrators (`canEdit`) also get a last column
 * with the view and edit buttons.
 */
import { useVirtualizer } from '@tanstack/react-virtual';
import { useRef } from 'react';

import type { InventoryProduct } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { money } from '../../lib/regional-format';
import { Icon } from '../../widgets/icon';
import { IconButton } from '../../widgets/icon-button';
import { isLowShown } from './inventory-rules';

const kRowHeight = 61;

interface InventoryTableProps {
  products: InventoryProduct[];
  canEdit: boolean;
  onChoose: (product: InventoryProduct) => void;
  onView: (product: InventoryProduct) => void;
  onEdit: (product: InventoryProduct) => void;
}

export function InventoryTable({ products, canEdit, onChoose, onView, onEdit }: InventoryTableProps) {
  const { t } = useI18n();
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: products.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => kRowHeight,
    overscan: 12,
    initialRect: { width: 1024, height: 800 },
  });
  const items = rows.getVirtualItems();
  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? rows.getTotalSize() - items[items.length - 1].end : 0;
  const columns = canEdit ? 8 : 7;

  return (
    <div ref={scroller} className="inventory-table-scroll">
      <table className="data-table inventory-table">
        <thead>
          <tr>
            <th scope="col">{t('inventory.productCol')}</th>
            <th scope="col">{t('inventory.categoryCol')}</th>
            <th scope="col">{t('inventory.formulationCol')}</th>
            <th scope="col">{t('inventory.barcode')}</th>
            <th scope="col" className="inventory-number">
              {t('inventory.stock')}
            </th>
            <th scope="col" className="inventory-number">
              {t('inventory.costCol')}
            </th>
            <th scope="col" className="inventory-number">
              {t('inventory.priceCol')}
            </th>
            {canEdit && <th scope="col" aria-label={t('inventory.editProduct')} />}
          </tr>
        </thead>
        <tbody>
          {before > 0 && <tr aria-hidden="true" style={{ height: before }}><td colSpan={columns} /></tr>}
          {items.map((item) => {
            const product = products[item.index];
            return (
              <tr key={product.id} data-index={item.index} ref={rows.measureElement}>
                <td>
                  <button type="button" className="inventory-product-cell" onClick={() => onChoose(product)}>
                    <span className="inventory-product-name">
                      {product.generic_name}
                      {product.requires_prescription === 1 && <span className="inventory-rx">Rx</span>}
                    </span>
                    {product.brand_name && <span className="inventory-brand">{product.brand_name}</span>}
                  </button>
                </td>
                <td>{product.category || 'Uncategorized'}</td>
                <td>{product.formulation || '—'}</td>
                <td className={product.barcode ? 'inventory-barcode' : undefined}>{product.barcode || '—'}</td>
                <td className={isLowShown(product.stock_total) ? 'inventory-number inventory-low' : 'inventory-number'}>
                  {product.stock_total}
                </td>
                <td className="inventory-number">{money(product.lowest_cost ?? 0)}</td>
                <td className="inventory-number">{money(product.highest_price ?? 0)}</td>
                {canEdit && (
                  <td className="inventory-actions">
                    <IconButton icon="visibility" label={t('inventory.adjustStock')} onClick={() => onView(product)} />
                    <IconButton icon="edit" label={t('inventory.editProduct')} onClick={() => onEdit(product)} />
                  </td>
                )}
              </tr>
            );
          })}
          {after > 0 && <tr aria-hidden="true" style={{ height: after }}><td colSpan={columns} /></tr>}
        </tbody>
      </table>
      {products.length === 0 && (
        <div className="inventory-empty">
          <Icon name="inventory_2" className="inventory-empty-icon" />
          <p>{t('inventory.noProducts')}</p>
        </div>
      )}
    </div>
  );
}
