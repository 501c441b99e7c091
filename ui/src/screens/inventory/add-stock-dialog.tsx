/**
 * "Add Stock": records a delivery, a new batch of a product chosen from the whole catalogue or of
 * a product made on the spot ("New product"). Switching the mode keeps what was typed in either.
 *
 * The catalogue search asks the core for the first matches of the text as typed while no product
 * is chosen; choosing one shows it in the box and takes its non-zero default prices; typing again
 * drops the choice. On submit the first failing check fills the error line; the browser refuses
 * a submit while a number field breaks its kind. A failed save shows its message and keeps the
 * dialog open.
 */
import { useEffect, useState, type FormEvent } from 'react';

import type { Product } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { useAction } from '../../lib/use-action';
import { ErrorBox } from '../../widgets/error-box';
import { LabelledField } from '../../widgets/labelled-field';
import { DialogFrame } from './dialog-frame';
import { enteredNumber, kPriceStep, kWholeStep } from './form-numbers';
import { ListChoice, NumberField } from './product-form-dialog';

export interface AddStockValues {
  productId?: string;
  newProduct?: { genericName: string; brandName: string; category: string };
  batchNumber: string;
  quantity: number;
  costPrice?: number;
  salePrice?: number;
  expiryDate: string;
}

interface AddStockDialogProps {
  categories: string[];
  onSave: (values: AddStockValues) => Promise<void>;
  onClose: () => void;
}

/** How a chosen product reads in the box and in the list of matches. */
export function catalogueLabel(product: Pick<Product, 'generic_name' | 'brand_name'>): string {
  return product.brand_name ? `${product.generic_name} — ${product.brand_name}` : product.generic_name;
}

/** The first failing check of a submit, as a dictionary key, or null when all pass. */
export function addStockCheck(values: { newMode: boolean; chosen: boolean; genericName: string; quantity: number | undefined; expiryDate: string }): string | null {
  if (!values.newMode && !values.chosen) return 'inventory.errSelectProduct';
  if (values.newMode && values.genericName.trim() === '') return 'inventory.errGenericName';
  if (values.quantity === undefined || !Number.isInteger(values.quantity) || values.quantity <= 0) return 'inventory.errQuantity';
  if (values.expiryDate === '') return 'inventory.errExpiry';
  return null;
}

export function AddStockDialog({ categories, onSave, onClose }: AddStockDialogProps) {
  const { t } = useI18n();
  const save = useAction();
  const [newMode, setNewMode] = useState(false);
  const [search, setSearch] = useState('');
  const [chosen, setChosen] = useState<Product | null>(null);
  const [matches, setMatches] = useState<Product[]>([]);
  const [genericName, setGenericName] = useState('');
  const [brandName, setBrandName] = useState('');
  const [category, setCategory] = useState('');
  const [batchNumber, setBatchNumber] = useState('');
  const [quantity, setQuantity] = useState('');
  const [costPrice, setCostPrice] = useState('');
  const [salePrice, setSalePrice] = useState('');
  const [expiryDate, setExpiryDate] = useState('');

  const searching = !chosen && search.trim() !== '';
  useEffect(() => {
    if (!searching) return;
    let latest = true;
    call('stock.searchCatalogue', { query: search }).then(
      (found) => latest && setMatches(found),
      () => latest && setMatches([]),
    );
    return () => {
      latest = false;
    };
  }, [search, searching]);

  const choose = (product: Product) => {
    setChosen(product);
    setSearch('');
    setMatches([]);
    if (product.default_cost_price) setCostPrice(String(product.default_cost_price));
    if (product.default_sale_price) setSalePrice(String(product.default_sale_price));
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const count = enteredNumber(quantity);
    const failed = addStockCheck({ newMode, chosen: chosen !== null, genericName, quantity: count, expiryDate });
    if (failed) {
      save.setError(t(failed));
      return;
    }
    void save.run(
      () =>
        onSave({
          ...(newMode
            ? { newProduct: { genericName: genericName.trim(), brandName: brandName.trim(), category } }
            : { productId: chosen!.id }),
          batchNumber: batchNumber.trim(),
          quantity: count!,
          costPrice: enteredNumber(costPrice),
          salePrice: enteredNumber(salePrice),
          expiryDate,
        }),
      'Adding stock failed',
    );
  };

  return (
    <DialogFrame id="add-stock" title={t('inventory.addStock')} wide onClose={onClose} onSubmit={submit}>
      {save.error && <ErrorBox message={save.error} />}
      <div className="inventory-switch" role="group">
        <button type="button" className={newMode ? 'inventory-switch-option' : 'inventory-switch-option inventory-switch-chosen'} aria-pressed={!newMode} onClick={() => setNewMode(false)}>
          Existing product
        </button>
        <button type="button" className={newMode ? 'inventory-switch-option inventory-switch-chosen' : 'inventory-switch-option'} aria-pressed={newMode} onClick={() => setNewMode(true)}>
          New product
        </button>
      </div>
      {newMode ? (
        <div className="inventory-form-grid">
          <LabelledField id="stock-generic" label={`${t('inventory.genericName')} *`}>
            <input id="stock-generic" className="field-input" placeholder="e.g. Paracetamol" value={genericName} onChange={(event) => setGenericName(event.target.value)} />
          </LabelledField>
          <LabelledField id="stock-brand" label={t('inventory.brandName')}>
            <input id="stock-brand" className="field-input" placeholder="e.g. Panadol" value={brandName} onChange={(event) => setBrandName(event.target.value)} />
          </LabelledField>
          <ListChoice id="stock-category" label={t('inventory.category')} emptyLabel={t('inventory.selectCategory')} options={categories} value={category} onChange={setCategory} />
        </div>
      ) : (
        <LabelledField id="stock-product" label={t('inventory.productRequired')}>
          <div className="inventory-catalogue">
            <input
              id="stock-product"
              className="field-input"
              placeholder={t('inventory.searchCatalog')}
              autoComplete="off"
              data-autofocus
              value={chosen ? catalogueLabel(chosen) : search}
              onChange={(event) => {
                setChosen(null);
                setSearch(event.target.value);
              }}
            />
            {searching && (
              <ul className="inventory-catalogue-list" aria-label={t('inventory.searchCatalog')}>
                {matches.map((product) => (
                  <li key={product.id}>
                    <button type="button" onClick={() => choose(product)}>
                      {catalogueLabel(product)}
                    </button>
                  </li>
                ))}
                {matches.length === 0 && <li className="inventory-catalogue-none">{t('inventory.noCatalogMatch')}</li>}
              </ul>
            )}
          </div>
        </LabelledField>
      )}
      <div className="inventory-form-grid">
        <LabelledField id="stock-batch" label={t('inventory.batchNumber')}>
          <input id="stock-batch" className="field-input" placeholder={t('inventory.optional')} value={batchNumber} onChange={(event) => setBatchNumber(event.target.value)} />
        </LabelledField>
        <NumberField id="stock-quantity" min={1} label={t('inventory.quantityRequired')} step={kWholeStep} placeholder="0" value={quantity} onChange={setQuantity} />
        <NumberField id="stock-cost" label={t('inventory.costPerUnit')} step={kPriceStep} placeholder="0.00" value={costPrice} onChange={setCostPrice} />
        <NumberField id="stock-price" label={t('inventory.sellPerUnit')} step={kPriceStep} placeholder="0.00" value={salePrice} onChange={setSalePrice} />
        <LabelledField id="stock-expiry" label={t('inventory.expiryRequired')}>
          <input id="stock-expiry" className="field-input" type="date" value={expiryDate} onChange={(event) => setExpiryDate(event.target.value)} />
        </LabelledField>
      </div>
      <div className="dialog-actions">
        <button type="button" className="button button-secondary" onClick={onClose}>
          Cancel
        </button>
        <button type="submit" className="button button-primary" disabled={save.busy}>
          Add Stock
        </button>
      </div>
    </DialogFrame>
  );
}
