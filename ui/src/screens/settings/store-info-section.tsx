/**
 * Store information: the linked account box, the pharmacy name and the three numbers, saved
 * together (`storeSettingsToSave`) by "Save", which only an operator who may edit settings sees.
 */
import { useState } from 'react';

import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { LabelledField } from '../../widgets/labelled-field';
import { storeSettingsToSave, type StoreFields } from './settings-rules';

export interface StoreInfo {
  fields: StoreFields;
  accountName: string | null;
  centreName: string | null;
}

interface NumberFieldProps {
  id: string;
  label: string;
  value: string;
  max?: number;
  step: number;
  onChange: (text: string) => void;
}

function NumberField({ id, label, value, max, step, onChange }: NumberFieldProps) {
  return (
    <LabelledField id={id} label={label}>
      <input
        id={id}
        className="field-input"
        type="number"
        min={0}
        max={max}
        step={step}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </LabelledField>
  );
}

export function StoreInfoSection({ initial, canEdit }: { initial: StoreInfo; canEdit: boolean }) {
  const { t } = useI18n();
  const [fields, setFields] = useState<StoreFields>(initial.fields);
  const set = (name: keyof StoreFields) => (text: string) => setFields((current) => ({ ...current, [name]: text }));
  const { accountName, centreName } = initial;

  const save = async () => {
    try {
      for (const { key, value } of storeSettingsToSave(fields)) await call('settings.set', { key, value });
    } catch (error) {
      console.error('Saving the store settings failed:', error);
    }
  };

  return (
    <section className="settings-card" aria-labelledby="settings-store">
      <h2 id="settings-store">{t('settings.storeInfo')}</h2>
      {(accountName || centreName) && (
        <div className="settings-linked-account">
          <span className="settings-caption">{t('settings.linkedAccount')}</span>
          <span>
            {accountName || 'Pharmacy account'}
            {centreName && ` · ${t('settings.branchLabel')}: ${centreName}`}
          </span>
        </div>
      )}
      <div className="settings-name-row">
        <LabelledField id="settings-pharmacy-name" label={t('settings.pharmacyName')}>
          <input
            id="settings-pharmacy-name"
            className="field-input"
            placeholder={t('settings.pharmacyName')}
            value={fields.pharmacyName}
            onChange={(event) => set('pharmacyName')(event.target.value)}
          />
        </LabelledField>
        {canEdit && (
          <button type="button" className="button button-primary" onClick={() => void save()}>
            {t('settings.save')}
          </button>
        )}
      </div>
      <div className="settings-numbers">
        <NumberField id="settings-tax-rate" label={t('settings.taxRate')} value={fields.taxRate} max={100} step={0.1} onChange={set('taxRate')} />
        <NumberField id="settings-low-stock" label={t('settings.lowStock')} value={fields.lowStock} step={1} onChange={set('lowStock')} />
        <NumberField id="settings-expiry" label={t('settings.expiryWarning')} value={fields.expiryDays} step={1} onChange={set('expiryDays')} />
      </div>
    </section>
  );
}
