/**
 * The dialog for adding or editing an operator: name, PIN (hidden, at least 4 characters when
 * filled in, no upper limit) and, when adding, the role. It hands over the trimmed name and the PIN
 * as typed, each none when empty, and the role; the caller saves and closes it.
 */
import { useRef, useState, type FormEvent } from 'react';

import type { Operator } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { keptPinText, kStaffPinRule } from '../../lib/pin-text';
import { useFocusTrap } from '../../lib/use-focus-trap';
import { IconButton } from '../../widgets/icon-button';

export interface OperatorDialogValues {
  name?: string;
  pin?: string;
  role: string;
}

interface OperatorDialogProps {
  editing: Operator | null;
  onCancel: () => void;
  onSubmit: (values: OperatorDialogValues) => void;
}

export function dialogValues(name: string, pin: string, role: string): OperatorDialogValues {
  const trimmed = name.trim();
  return { name: trimmed === '' ? undefined : trimmed, pin: pin === '' ? undefined : pin, role };
}

export function OperatorDialog({ editing, onCancel, onSubmit }: OperatorDialogProps) {
  const { t } = useI18n();
  const panel = useRef<HTMLFormElement>(null);
  useFocusTrap(panel, true);
  const [name, setName] = useState(editing?.name ?? '');
  const [pin, setPin] = useState('');
  const [role, setRole] = useState('operator');
  const title = t(editing ? 'users.edit' : 'users.add');

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit(dialogValues(name, pin, editing ? (editing.role ?? 'operator') : role));
  };

  return (
    <div className="dialog-backdrop" onKeyDown={(event) => event.key === 'Escape' && onCancel()}>
      <form ref={panel} className="dialog" role="dialog" aria-modal="true" aria-labelledby="operator-dialog-title" onSubmit={submit}>
        <div className="dialog-header">
          <h2 id="operator-dialog-title">{title}</h2>
          <IconButton icon="close" label={t('common.close')} onClick={onCancel} />
        </div>
        <div className="field">
          <label className="field-label" htmlFor="operator-name">
            {t('users.name')}
          </label>
          <input
            id="operator-name"
            className="field-input"
            placeholder={t('users.operatorName')}
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
        </div>
        <div className="field">
          <label className="field-label" htmlFor="operator-pin">
            {t(editing ? 'users.newPin' : 'users.pinMin4')}
          </label>
          <input
            id="operator-pin"
            className="field-input"
            type="password"
            autoComplete="new-password"
            minLength={4}
            placeholder="----"
            value={pin}
            onChange={(event) => setPin(keptPinText(event.target.value, kStaffPinRule))}
          />
        </div>
        {!editing && (
          <div className="field">
            <label className="field-label" htmlFor="operator-role">
              {t('users.role')}
            </label>
            <select id="operator-role" className="field-input" value={role} onChange={(event) => setRole(event.target.value)}>
              <option value="operator">{t('users.operator')}</option>
              <option value="admin">{t('users.admin')}</option>
            </select>
          </div>
        )}
        <div className="dialog-actions">
          <button type="button" className="button button-secondary" onClick={onCancel}>
            {t('common.cancel')}
          </button>
          <button type="submit" className="button button-primary">
            {t(editing ? 'inventory.update' : 'common.confirm')}
          </button>
        </div>
      </form>
    </div>
  );
}
