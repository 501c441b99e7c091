/**
 * The inventory's header: title, the counts of listed products and of batches in stock, "Make a
 * Sale" for everyone and, for administrators, "Add Stock" and "Add New Product".
 */
import { useNavigate } from 'react-router-dom';

import { useI18n } from '../../i18n/locale-store';
import { Icon } from '../../widgets/icon';

interface InventoryHeaderProps {
  productCount: number;
  batchesInStock: number;
  canEdit: boolean;
  onAddStock: () => void;
  onAddProduct: () => void;
}

export function InventoryHeader({ productCount, batchesInStock, canEdit, onAddStock, onAddProduct }: InventoryHeaderProps) {
  const { t } = useI18n();
  const navigate = useNavigate();
  return (
    <header className="inventory-header">
      <div>
        <h1 className="inventory-title">Inventory</h1>
        <p className="inventory-counts">
          {productCount} products · {batchesInStock} batches in stock
        </p>
      </div>
      <div className="inventory-header-actions">
        <button type="button" className="button button-secondary" onClick={() => navigate('/pos')}>
          <Icon name="point_of_sale" />
          <span>{t('inventory.makeSale')}</span>
        </button>
        {canEdit && (
          <>
            <button type="button" className="button button-secondary" onClick={onAddStock}>
              <Icon name="add_box" />
              <span>{t('inventory.addStock')}</span>
            </button>
            <button type="button" className="button button-primary" onClick={onAddProduct}>
              <Icon name="add" />
              <span>{t('inventory.addProduct')}</span>
            </button>
          </>
        )}
      </div>
    </header>
  );
}
