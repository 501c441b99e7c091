/**
 * The inventory at "/inventory": the branch's products with their stock totals and prices, the
 * low-stock banner, search and category filter, the product-detail dialog and, for
 * administrators, the product form, "Add Stock" and the batch adjustment.
 *
 * The local lists are shown at once; a sync cycle runs beside them and, when it has ended, sets
 * the notice and the lists are read again in place, so a slow or dead network never holds the
 * screen. Every save reads the lists again and starts a sync cycle in the background. What may
 * be offered follows the operator's permissions; the core checks them again on every write.
 */
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';

import type { AdjustMode, InventoryList, InventoryProduct, SyncResult } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useSession } from '../../frame/session';
import { useI18n } from '../../i18n/locale-store';
import { messageOf } from '../../lib/use-action';
import { useCoreQuery } from '../../lib/use-core-query';
import { ProgressIcon } from '../../widgets/progress-icon';
import { AddStockDialog, type AddStockValues } from './add-stock-dialog';
import { InventoryHeader } from './inventory-header';
import { kNotLinkedForStockNotice, kNotLinkedNotice, kNoticeSuffix, lowStockProducts, shownProducts, syncNotice } from './inventory-rules';
import { InventoryTable } from './inventory-table';
import { LowStockBanner } from './low-stock-banner';
import { ProductDetailDialog } from './product-detail-dialog';
import { ProductFormDialog, type ProductFormValues } from './product-form-dialog';
import './inventory.css';

type OpenDialog =
  | { kind: 'none' }
  | { kind: 'detail'; productId: string }
  | { kind: 'form'; product: InventoryProduct | null }
  | { kind: 'addStock' };

export interface AdjustRequest {
  batchId: string;
  mode: AdjustMode;
  amount: number;
  reason: string;
}

export function InventoryScreen() {
  const { t } = useI18n();
  const { permissions } = useSession();
  const canEdit = permissions.canEditInventory === true;
  const canViewDetail = permissions.canViewInventoryDetail === true;

  const [list, setList] = useState<InventoryList | null>(null);
  const [syncResult, setSyncResult] = useState<SyncResult | null>(null);
  const [saveNotice, setSaveNotice] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('');
  const [dialog, setDialog] = useState<OpenDialog>({ kind: 'none' });
  // Raised after every read, so an open detail reads its batches again.
  const [revision, setRevision] = useState(0);
  const [adjustError, setAdjustError] = useState<string | null>(null);
  const lists = useCoreQuery(() => call('catalogue.lists'));

  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const refresh = useCallback(async (): Promise<InventoryList | null> => {
    try {
      const read = await call('stock.inventory');
      if (!mounted.current) return null;
      setList(read);
      setRevision((now) => now + 1);
      return read;
    } catch (failure) {
      console.error('Reading the inventory failed:', failure);
      if (mounted.current) setList((now) => now ?? { branchId: null, products: [], batchesInStock: 0 });
      return null;
    }
  }, []);

  useEffect(() => {
    void (async () => {
      const read = await refresh();
      if (!read?.branchId) return;
      const result = await call('sync.run').catch((failure: unknown): SyncResult => ({ ok: false, message: messageOf(failure, '') }));
      if (!mounted.current) return;
      setSyncResult(result);
      await refresh();
    })();
  }, [refresh]);

  /** After a save: the lists again now, and once more when the background cycle has merged. */
  const afterSave = async () => {
    await refresh();
    call('sync.run').then(refresh, () => {});
  };

  const saveProduct = async (values: ProductFormValues, productId: string | null) => {
    if (!list?.branchId) {
      setSaveNotice(kNotLinkedForStockNotice);
      return;
    }
    await call('stock.saveProduct', { ...values, id: productId ?? undefined });
    setDialog({ kind: 'none' });
    await afterSave();
  };

  const addStock = async (values: AddStockValues) => {
    if (!list?.branchId) {
      setSaveNotice(kNotLinkedForStockNotice);
      return;
    }
    await call('stock.addStock', values);
    setDialog({ kind: 'none' });
    await afterSave();
  };

  const adjust = async (request: AdjustRequest) => {
    if (!list?.branchId) return;
    setAdjustError(null);
    try {
      await call('stock.adjust', request);
    } catch (failure) {
      setAdjustError(messageOf(failure, 'Adjustment failed'));
      return;
    }
    await afterSave();
  };

  const products = useMemo(() => list?.products ?? [], [list]);
  const deferredSearch = useDeferredValue(search);
  const shown = useMemo(() => shownProducts(products, deferredSearch, category), [products, deferredSearch, category]);
  const low = useMemo(() => lowStockProducts(products), [products]);

  const notice = !list?.branchId ? kNotLinkedNotice : (saveNotice ?? (syncResult && syncNotice(syncResult, t('inventory.errRefresh'))));

  if (!list) {
    return (
      <section className="inventory-screen inventory-loading" role="status" aria-label="Loading">
        <ProgressIcon />
      </section>
    );
  }

  const choose = (product: InventoryProduct) => {
    if (canEdit) setDialog({ kind: 'form', product });
    else if (canViewDetail) setDialog({ kind: 'detail', productId: product.id });
  };
  const detailProduct = dialog.kind === 'detail' ? products.find((product) => product.id === dialog.productId) : undefined;

  return (
    <section className="inventory-screen">
      <InventoryHeader
        productCount={products.length}
        batchesInStock={list.batchesInStock}
        canEdit={canEdit}
        onAddStock={() => setDialog({ kind: 'addStock' })}
        onAddProduct={() => setDialog({ kind: 'form', product: null })}
      />
      {notice && (
        <p className="inventory-notice" role="status">
          {notice}
          {kNoticeSuffix}
        </p>
      )}
      {low.length > 0 && <LowStockBanner products={low} />}
      <div className="inventory-filters">
        <input
          type="search"
          className="field-input inventory-search"
          aria-label={t('inventory.search')}
          placeholder={t('inventory.search')}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <select className="field-input inventory-category" aria-label={t('inventory.category')} value={category} onChange={(event) => setCategory(event.target.value)}>
          <option value="">{t('inventory.allCategories')}</option>
          {(lists.data?.categories ?? []).map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
      </div>
      <InventoryTable
        products={shown}
        canEdit={canEdit}
        onChoose={choose}
        onView={(product) => setDialog({ kind: 'detail', productId: product.id })}
        onEdit={(product) => setDialog({ kind: 'form', product })}
      />
      {detailProduct && (
        <ProductDetailDialog
          product={detailProduct}
          revision={revision}
          canAdjust={canEdit}
          adjustError={adjustError}
          onAdjust={(request) => void adjust(request)}
          onClose={() => {
            setAdjustError(null);
            setDialog({ kind: 'none' });
          }}
        />
      )}
      {dialog.kind === 'form' && (
        <ProductFormDialog
          product={dialog.product}
          categories={lists.data?.categories ?? []}
          formulations={lists.data?.formulations ?? []}
          onSave={(values) => saveProduct(values, dialog.product?.id ?? null)}
          onClose={() => setDialog({ kind: 'none' })}
        />
      )}
      {dialog.kind === 'addStock' && <AddStockDialog categories={lists.data?.categories ?? []} onSave={addStock} onClose={() => setDialog({ kind: 'none' })} />}
    </section>
  );
}
