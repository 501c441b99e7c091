/**
 * "Product Details": the product card, the three tiles (total stock, units sold over the newest
 * sale lines read, batch count), the batch history and the recent sales. The batches and sale
 * lines are read when it opens and again whenever `revision` changes (after an adjustment);
 * operators who may edit stock get an "Adjust" button per batch, which opens the adjustment.
 */
import { useEffect, useState } from 'react';

import type { Batch, InventoryProduct, ProductDetail } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { money, regionalDate } from '../../lib/regional-format';
import { ErrorBox } from '../../widgets/error-box';
import { AdjustDialog } from './adjust-dialog';
import { DialogFrame } from './dialog-frame';
import type { AdjustRequest } from './inventory-screen';
import { isLowShown } from './inventory-rules';

const kSalesShown = 10;

interface ProductDetailDialogProps {
  product: InventoryProduct;
  revision: number;
  canAdjust: boolean;
  adjustError: string | null;
  onAdjust: (request: AdjustRequest) => void;
  onClose: () => void;
}

export function ProductDetailDialog({ product, revision, canAdjust, adjustError, onAdjust, onClose }: ProductDetailDialogProps) {
  const { t } = useI18n();
  const [detail, setDetail] = useState<ProductDetail>({ batches: [], saleLines: [] });
  const [adjusting, setAdjusting] = useState<Batch | null>(null);

  useEffect(() => {
    let current = true;
    call('stock.productDetail', { productId: product.id }).then(
      (read) => current && setDetail(read),
      (failure: unknown) => console.error('Reading the product detail failed:', failure),
    );
    return () => {
      current = false;
    };
  }, [product.id, revision]);

  const unitsSold = detail.saleLines.reduce((sum, line) => sum + (line.quantity ?? 0), 0);

  return (
    <>
    <DialogFrame id="product-detail" title="Product Details" wide onClose={onClose}>
      {adjustError && <ErrorBox message={adjustError} />}
      <div className="inventory-card">
        <p className="inventory-card-name">{product.generic_name}</p>
        {product.brand_name && <p className="inventory-brand">{product.brand_name}</p>}
        <p>
          {t('inventory.category')}: {product.category || 'N/A'}
        </p>
        <p>
          {t('inventory.barcode')}: {product.barcode || 'N/A'}
        </p>
        {product.requires_prescription === 1 && <span className="inventory-rx">Requires Prescription</span>}
      </div>
      <div className="inventory-tiles">
        <Tile label={t('inventory.totalStock')} value={product.stock_total} low={isLowShown(product.stock_total)} />
        <Tile label={t('inventory.unitsSold')} value={unitsSold} />
        <Tile label={t('inventory.batchCount')} value={detail.batches.length} />
      </div>
      <h3 className="inventory-section-title">{t('inventory.batchHistory')}</h3>
      <table className="data-table inventory-detail-table">
        <thead>
          <tr>
            <th scope="col">{t('inventory.batchId')}</th>
            <th scope="col">{t('inventory.expiryCol')}</th>
            <th scope="col" className="inventory-number">
              {t('inventory.qtyCol')}
            </th>
            <th scope="col" className="inventory-number">
              {t('inventory.costCol')}
            </th>
            <th scope="col" className="inventory-number">
              {t('inventory.priceCol')}
            </th>
            {canAdjust && <th scope="col">{t('inventory.adjust')}</th>}
          </tr>
        </thead>
        <tbody>
          {detail.batches.map((batch) => (
            <tr key={batch.id}>
              <td className="inventory-barcode">{batch.id.slice(0, 8)}...</td>
              <td>{regionalDate(batch.expiry_date) ?? 'N/A'}</td>
              <td className={isLowShown(batch.quantity ?? 0) ? 'inventory-number inventory-low' : 'inventory-number'}>{batch.quantity ?? 0}</td>
              <td className="inventory-number">{money(batch.cost_price ?? 0)}</td>
              <td className="inventory-number">{money(batch.sale_price ?? 0)}</td>
              {canAdjust && (
                <td>
                  <button type="button" className="button button-secondary inventory-adjust-button" onClick={() => setAdjusting(batch)}>
                    {t('inventory.adjust')}
                  </button>
                </td>
              )}
            </tr>
          ))}
          {detail.batches.length === 0 && (
            <tr>
              <td colSpan={canAdjust ? 6 : 5}>{t('inventory.batches')}: 0</td>
            </tr>
          )}
        </tbody>
      </table>
      {detail.saleLines.length > 0 && (
        <>
          <h3 className="inventory-section-title">{t('inventory.recentSales')}</h3>
          <table className="data-table inventory-detail-table">
            <thead>
              <tr>
                <th scope="col">{t('inventory.dateCol')}</th>
                <th scope="col" className="inventory-number">
                  {t('inventory.qtyCol')}
                </th>
                <th scope="col" className="inventory-number">
                  {t('inventory.unitPriceCol')}
                </th>
                <th scope="col">{t('inventory.paymentCol')}</th>
              </tr>
            </thead>
            <tbody>
              {detail.saleLines.slice(0, kSalesShown).map((line, index) => (
                <tr key={index}>
                  <td>{regionalDate(line.created_at) ?? 'N/A'}</td>
                  <td className="inventory-number">{line.quantity}</td>
                  <td className="inventory-number">{money(line.unit_price ?? 0)}</td>
                  <td>{line.payment_method ?? 'N/A'}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </DialogFrame>
      {adjusting && (
        <AdjustDialog
          batch={adjusting}
          onCancel={() => setAdjusting(null)}
          onConfirm={(values) => {
            setAdjusting(null);
            onAdjust({ batchId: adjusting.id, ...values });
          }}
        />
      )}
    </>
  );
}

function Tile({ label, value, low }: { label: string; value: number; low?: boolean }) {
  return (
    <div className="inventory-tile">
      <span className="inventory-tile-label">{label}</span>
      <span className={low ? 'inventory-tile-value inventory-low' : 'inventory-tile-value'}>{value}</span>
    </div>
  );
}
