/**
 * Team management (administrators only): the branch's operators by name, each deletable but the
 * signed-in operator's own, and an inline form to add one. After each change a sync cycle starts
 * without waiting, so the change reaches the cloud soon, and the list is read again.
 */
import { useCallback, useEffect, useState, type FormEvent } from 'react';

import type { Operator } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useSession } from '../../frame/session';
import { useI18n } from '../../i18n/locale-store';
import { keptPinText, kStaffPinRule } from '../../lib/pin-text';
import { IconButton } from '../../widgets/icon-button';
import { LabelledField } from '../../widgets/labelled-field';
import { TextField } from '../../widgets/text-field';
import { roleLabel } from './settings-rules';

const kMinPinLength = 4;

function startSync() {
  call('sync.run').catch(() => {});
}

export function TeamSection({ branchId }: { branchId: string | null }) {
  const { t } = useI18n();
  const { currentOperator } = useSession();
  const [operators, setOperators] = useState<Operator[]>([]);
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState('');
  const [pin, setPin] = useState('');
  const [role, setRole] = useState('operator');

  const load = useCallback(async () => {
    if (!branchId) return setOperators([]);
    try {
      setOperators(await call('operators.list', { branchId }));
    } catch (error) {
      console.error('Reading the operators failed:', error);
    }
  }, [branchId]);

  useEffect(() => {
    void load();
  }, [load]);

  const closeForm = () => {
    setAdding(false);
    setName('');
    setPin('');
    setRole('operator');
  };

  const create = async (event: FormEvent) => {
    event.preventDefault();
    if (!branchId || name.trim() === '' || pin.length < kMinPinLength) return;
    try {
      await call('operators.create', { branchId, name: name.trim(), pin, role });
    } catch (error) {
      console.error('Failed to create operator:', error);
      return;
    }
    startSync();
    closeForm();
    await load();
  };

  const remove = async (operator: Operator) => {
    if (!window.confirm(t('settings.deleteOperatorConfirm'))) return;
    try {
      await call('operators.delete', { id: operator.id });
    } catch (error) {
      console.error('Deleting the operator failed:', error);
      return;
    }
    startSync();
    await load();
  };

  return (
    <section className="settings-card" aria-labelledby="settings-team">
      <div className="settings-card-header">
        <h2 id="settings-team">{t('settings.teamManagement')}</h2>
        <button type="button" className="button button-secondary" onClick={() => setAdding(true)}>
          {t('settings.addOperator')}
        </button>
      </div>
      {adding && (
        <form className="settings-form" noValidate onSubmit={(event) => void create(event)}>
          <TextField id="settings-operator-name" label={t('settings.name')} placeholder={t('settings.name')} required value={name} onChange={setName} />
          <LabelledField id="settings-operator-pin" label={t('settings.pin4')}>
            <input
              id="settings-operator-pin"
              className="field-input"
              type="password"
              inputMode="numeric"
              autoComplete="new-password"
              required
              minLength={kMinPinLength}
              placeholder="----"
              value={pin}
              onChange={(event) => setPin(keptPinText(event.target.value, kStaffPinRule))}
            />
          </LabelledField>
          <LabelledField id="settings-operator-role" label={t('settings.role')}>
            <select id="settings-operator-role" className="field-input" value={role} onChange={(event) => setRole(event.target.value)}>
              <option value="operator">{t('settings.operator')}</option>
              <option value="admin">{t('settings.admin')}</option>
            </select>
          </LabelledField>
          <div className="settings-buttons">
            <button type="submit" className="button button-primary">
              {t('settings.create')}
            </button>
            <button type="button" className="button button-secondary" onClick={closeForm}>
              {t('settings.cancel')}
            </button>
          </div>
        </form>
      )}
      <ul className="settings-team-list">
        {operators.map((operator) => (
          <li key={operator.id}>
            <span className="settings-team-name">{operator.name}</span>
            <span className="settings-caption">{roleLabel(operator.role)}</span>
            {operator.id !== currentOperator?.id && (
              <IconButton icon="delete" label={`${t('common.delete')}: ${operator.name}`} onClick={() => void remove(operator)} />
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
