/**
 * "Adjust Batch Stock" for one batch: the mode switch (add, remove, set exact count), the amount
 * (digits only, so a fraction or a sign cannot be typed), the reason with its five suggestions,
 * and the new total while the entry is valid. The new quantity comes from the core's rule, the
 * one the write applies; confirming stays disabled while it has none. Confirming hands over the
 * mode, the amount (empty counts as 0) and the trimmed reason; the caller closes the dialog.
 */
import { useEffect, useState } from 'react';

import type { AdjustMode, Batch } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { regionalDate } from '../../lib/regional-format';
import { DialogFrame } from './dialog-frame';
import { batchLabel } from './inventory-rules';

const kModes: readonly { mode: AdjustMode; key: string }[] = [
  { mode: 'add', key: 'inventory.adjustAdd' },
  { mode: 'remove', key: 'inventory.adjustRemove' },
  { mode: 'set', key: 'inventory.adjustSet' },
];

const kReasonKeys = [
  'inventory.adjustReasonDamaged',
  'inventory.adjustReasonExpired',
  'inventory.adjustReasonCount',
  'inventory.adjustReasonRestock',
  'inventory.adjustReasonReturn',
];

export interface AdjustValues {
  mode: AdjustMode;
  amount: number;
  reason: string;
}

interface AdjustDialogProps {
  batch: Batch;
  onCancel: () => void;
  onConfirm: (values: AdjustValues) => void;
}

export function AdjustDialog({ batch, onCancel, onConfirm }: AdjustDialogProps) {
  const { t } = useI18n();
  const current = batch.quantity ?? 0;
  const [mode, setMode] = useState<AdjustMode>('add');
  const [amountText, setAmountText] = useState('');
  const [reason, setReason] = useState('');
  const amount = amountText === '' ? 0 : Number.parseInt(amountText, 10);
  // The core's answer for one entry; an answer for an older entry counts as none.
  const entry = `${mode}:${amount}`;
  const [preview, setPreview] = useState<{ entry: string; quantity: number | null } | null>(null);
  const newQuantity = preview?.entry === entry ? preview.quantity : null;

  useEffect(() => {
    let latest = true;
    call('stock.adjustPreview', { current, mode, amount }).then(
      (quantity) => latest && setPreview({ entry: `${mode}:${amount}`, quantity }),
      () => latest && setPreview(null),
    );
    return () => {
      latest = false;
    };
  }, [current, mode, amount]);

  const chooseMode = (next: AdjustMode) => {
    setMode(next);
    setAmountText('');
  };
  const valid = newQuantity !== null;

  return (
    <DialogFrame
      id="adjust"
      title={t('inventory.adjustTitle')}
      onClose={onCancel}
      onSubmit={(event) => {
        event.preventDefault();
        if (valid) onConfirm({ mode, amount, reason: reason.trim() });
      }}
    >
      <div className="inventory-adjust-batch">
        <div>
          <p className="inventory-card-name">{batchLabel(batch)}</p>
          {batch.expiry_date && (
            <p className="inventory-brand">
              {t('inventory.expiry')}: {regionalDate(batch.expiry_date)}
            </p>
          )}
        </div>
        <div className="inventory-adjust-current">
          <span className="inventory-tile-label">{t('inventory.adjustCurrent')}</span>
          <span className="inventory-tile-value">{current}</span>
        </div>
      </div>
      <div className="inventory-switch" role="group">
        {kModes.map((entry) => (
          <button
            key={entry.mode}
            type="button"
            className={entry.mode === mode ? 'inventory-switch-option inventory-switch-chosen' : 'inventory-switch-option'}
            aria-pressed={entry.mode === mode}
            onClick={() => chooseMode(entry.mode)}
          >
            {t(entry.key)}
          </button>
        ))}
      </div>
      <div className="field">
        <label className="field-label" htmlFor="adjust-amount">
          {t(mode === 'set' ? 'inventory.adjustNewQty' : 'inventory.adjustAmount')} *
        </label>
        <input
          id="adjust-amount"
          className="field-input"
          inputMode="numeric"
          autoComplete="off"
          required
          data-autofocus
          placeholder={mode === 'set' ? String(current) : '0'}
          value={amountText}
          onChange={(event) => setAmountText(event.target.value.replace(/\D/g, ''))}
        />
        {valid && (
          <span className="field-caption">
            {t('inventory.adjustNewTotal')}: {newQuantity}
          </span>
        )}
      </div>
      <div className="field">
        <label className="field-label" htmlFor="adjust-reason">
          {t('inventory.adjustReason')}
        </label>
        <div className="inventory-reasons">
          {kReasonKeys.map((key) => (
            <button
              key={key}
              type="button"
              className={reason === t(key) ? 'inventory-chip inventory-chip-chosen' : 'inventory-chip'}
              aria-pressed={reason === t(key)}
              onClick={() => setReason(t(key))}
            >
              {t(key)}
            </button>
          ))}
        </div>
        <input
          id="adjust-reason"
          className="field-input"
          placeholder={t('inventory.adjustReasonPh')}
          value={reason}
          onChange={(event) => setReason(event.target.value)}
        />
      </div>
      <div className="dialog-actions">
        <button type="button" className="button button-secondary" onClick={onCancel}>
          {t('inventory.adjustCancel')}
        </button>
        <button type="submit" className="button button-primary" disabled={!valid}>
          {t('inventory.adjustConfirm')}
        </button>
      </div>
    </DialogFrame>
  );
}
