/**
 * The product form: a new product ("Add New Product") or an edited one ("Edit Product"), with an
 * optional first batch (the stock quantity, 1 for a new product and 0 when editing). The browser
 * refuses a submit while the generic name is blank or a number field breaks its kind; the form
 * then hands over the fields as the core takes them and stays open with the save's message when
 * the save fails. The barcode field's scan button opens the camera scanner.
 */
import { useState, type FormEvent } from 'react';

import type { Product } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { useAction } from '../../lib/use-action';
import { BarcodeScanner } from '../../widgets/barcode-scanner/barcode-scanner';
import { ErrorBox } from '../../widgets/error-box';
import { IconButton } from '../../widgets/icon-button';
import { LabelledField } from '../../widgets/labelled-field';
import { DialogFrame } from './dialog-frame';
import { enteredNumber, kPriceStep, kWholeStep } from './form-numbers';

export interface ProductFormValues {
  genericName: string;
  brandName: string;
  category: string;
  formulation: string;
  requiresPrescription: boolean;
  barcode: string;
  defaultExpiry?: string;
  defaultCostPrice?: number;
  defaultSalePrice?: number;
  stockQuantity: number;
  lowStockThreshold?: number;
  notifyThreshold?: number;
}

interface ProductFormDialogProps {
  product: Product | null;
  categories: string[];
  formulations: string[];
  onSave: (values: ProductFormValues) => Promise<void>;
  onClose: () => void;
}

const text = (value: number | string | null | undefined) => (value === null || value === undefined ? '' : String(value));

export function ProductFormDialog({ product, categories, formulations, onSave, onClose }: ProductFormDialogProps) {
  const { t } = useI18n();
  const save = useAction();
  const [scanning, setScanning] = useState(false);
  const [fields, setFields] = useState(() => ({
    genericName: product?.generic_name ?? '',
    brandName: product?.brand_name ?? '',
    category: product?.category ?? '',
    formulation: product?.formulation ?? '',
    barcode: product?.barcode ?? '',
    defaultExpiry: product?.default_expiry ?? '',
    defaultCostPrice: text(product?.default_cost_price),
    defaultSalePrice: text(product?.default_sale_price),
    stockQuantity: product ? '0' : '1',
    lowStockThreshold: text(product ? (product.low_stock_threshold ?? 10) : 10),
    notifyThreshold: text(product ? (product.notify_threshold ?? 5) : 5),
    requiresPrescription: product?.requires_prescription === 1,
  }));
  const set = (name: keyof typeof fields) => (value: string | boolean) => setFields((now) => ({ ...now, [name]: value }));
  const title = t(product ? 'inventory.editProduct' : 'inventory.addProduct');

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void save.run(
      () =>
        onSave({
          genericName: fields.genericName.trim(),
          brandName: fields.brandName.trim(),
          category: fields.category,
          formulation: fields.formulation,
          requiresPrescription: fields.requiresPrescription,
          barcode: fields.barcode.trim(),
          defaultExpiry: fields.defaultExpiry || undefined,
          defaultCostPrice: enteredNumber(fields.defaultCostPrice),
          defaultSalePrice: enteredNumber(fields.defaultSalePrice),
          stockQuantity: enteredNumber(fields.stockQuantity) ?? 0,
          lowStockThreshold: enteredNumber(fields.lowStockThreshold),
          notifyThreshold: enteredNumber(fields.notifyThreshold),
        }),
      'Saving the product failed',
    );
  };

  return (
    <>
      <DialogFrame id="product-form" title={title} wide onClose={onClose} onSubmit={submit}>
        {save.error && <ErrorBox message={save.error} />}
        <div className="inventory-form-grid">
          <LabelledField id="product-generic" label={`${t('inventory.genericName')} *`}>
            <input
              id="product-generic"
              className="field-input"
              placeholder="e.g. Paracetamol"
              required
              pattern=".*\S.*"
              data-autofocus
              value={fields.genericName}
              onChange={(event) => set('genericName')(event.target.value)}
            />
          </LabelledField>
          <LabelledField id="product-brand" label={t('inventory.brandName')}>
            <input id="product-brand" className="field-input" placeholder="e.g. Panadol" value={fields.brandName} onChange={(event) => set('brandName')(event.target.value)} />
          </LabelledField>
          <ListChoice id="product-category" label={t('inventory.category')} emptyLabel={t('inventory.selectCategory')} options={categories} value={fields.category} onChange={set('category')} />
          <ListChoice
            id="product-formulation"
            label={t('inventory.formulation')}
            emptyLabel={t('inventory.selectFormulation')}
            options={formulations}
            value={fields.formulation}
            onChange={set('formulation')}
          />
          <LabelledField id="product-barcode" label={t('inventory.barcode')}>
            <div className="field-with-toggle">
              <input
                id="product-barcode"
                className="field-input"
                placeholder="e.g. 1234567890123"
                value={fields.barcode}
                onChange={(event) => set('barcode')(event.target.value)}
              />
              <IconButton icon="qr_code_scanner" label={t('inventory.scanBarcode')} onClick={() => setScanning(true)} />
            </div>
          </LabelledField>
          <LabelledField id="product-expiry" label={t('inventory.defaultExpiry')}>
            <input id="product-expiry" className="field-input" type="date" value={fields.defaultExpiry} onChange={(event) => set('defaultExpiry')(event.target.value)} />
          </LabelledField>
          <NumberField id="product-cost" label={t('inventory.costPerUnit')} step={kPriceStep} placeholder="0.00" value={fields.defaultCostPrice} onChange={set('defaultCostPrice')} />
          <NumberField id="product-price" label={t('inventory.sellPerUnit')} step={kPriceStep} placeholder="0.00" value={fields.defaultSalePrice} onChange={set('defaultSalePrice')} />
          <NumberField id="product-stock" label={t('inventory.stockQty')} step={kWholeStep} placeholder="0" value={fields.stockQuantity} onChange={set('stockQuantity')} />
          <NumberField
            id="product-low"
            label={t('inventory.lowStockThreshold')}
            caption={t('inventory.alertBelow')}
            step={kWholeStep}
            placeholder="10"
            value={fields.lowStockThreshold}
            onChange={set('lowStockThreshold')}
          />
          <NumberField
            id="product-notify"
            label={t('inventory.notifyThreshold')}
            caption={t('inventory.urgentBelow')}
            step={kWholeStep}
            placeholder="5"
            value={fields.notifyThreshold}
            onChange={set('notifyThreshold')}
          />
          <label className="inventory-tick">
            <input type="checkbox" checked={fields.requiresPrescription} onChange={(event) => set('requiresPrescription')(event.target.checked)} />
            Requires prescription
          </label>
        </div>
        <div className="dialog-actions">
          <button type="button" className="button button-secondary" onClick={onClose}>
            Back
          </button>
          <button type="submit" className="button button-primary" disabled={save.busy}>
            {t(product ? 'inventory.update' : 'inventory.addProduct')}
          </button>
        </div>
      </DialogFrame>
      {scanning && (
        <BarcodeScanner
          onReport={(code) => {
            setScanning(false);
            set('barcode')(code);
          }}
          onClose={() => setScanning(false)}
        />
      )}
    </>
  );
}

interface NumberFieldProps {
  id: string;
  min?: number;
  label: string;
  caption?: string;
  step: string;
  placeholder: string;
  value: string;
  onChange: (text: string) => void;
}

/** A number field of at least `min` (0 by default) in the given steps; the browser refuses anything else. */
export function NumberField({ id, min = 0, label, caption, step, placeholder, value, onChange }: NumberFieldProps) {
  return (
    <LabelledField id={id} label={label} caption={caption}>
      <input
        id={id}
        className="field-input"
        type="number"
        min={min}
        step={step}
        inputMode={step === kWholeStep ? 'numeric' : 'decimal'}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </LabelledField>
  );
}

interface ListChoiceProps {
  id: string;
  label: string;
  emptyLabel: string;
  options: string[];
  value: string;
  onChange: (value: string) => void;
}

/**
 * A choice from a fixed list, the empty entry first. A stored value outside the list (a pulled
 * product's own category) shows no entry chosen and stays the value until another is picked.
 */
export function ListChoice({ id, label, emptyLabel, options, value, onChange }: ListChoiceProps) {
  const unlisted = value !== '' && !options.includes(value);
  return (
    <LabelledField id={id} label={label}>
      <select id={id} className="field-input" value={value} onChange={(event) => onChange(event.target.value)}>
        {unlisted && <option value={value} hidden />}
        <option value="">{emptyLabel}</option>
        {options.map((option) => (
          <option key={option} value={option}>
            {option}
          </option>
        ))}
      </select>
    </LabelledField>
  );
}
