/**
 * The users screen at "/users" (administrators only): the branch's operators, with adding,
 * editing and deleting. After each change a sync cycle is started without waiting, so the change
 * reaches the cloud soon, and the list is read again.
 */
import { useCallback, useEffect, useState } from 'react';

import { call } from '../../bridge/rpc-client';
import type { Operator } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { regionalDate } from '../../lib/regional-format';
import { Icon } from '../../widgets/icon';
import { IconButton } from '../../widgets/icon-button';
import { ProgressIcon } from '../../widgets/progress-icon';
import { OperatorDialog, type OperatorDialogValues } from './operator-dialog';
import './users.css';

type DialogState = { mode: 'closed' } | { mode: 'add' } | { mode: 'edit'; operator: Operator };

function startSync() {
  call('sync.run').catch(() => {});
}

export function UsersScreen() {
  const { t } = useI18n();
  const [branchId, setBranchId] = useState<string | null>(null);
  const [operators, setOperators] = useState<Operator[]>([]);
  const [loading, setLoading] = useState(true);
  const [dialog, setDialog] = useState<DialogState>({ mode: 'closed' });

  const load = useCallback(async () => {
    try {
      const branch = await call('settings.get', { key: 'branch_id' });
      if (typeof branch === 'string') {
        setBranchId(branch);
        setOperators(await call('operators.list', { branchId: branch }));
      } else {
        setBranchId(null);
        setOperators([]);
      }
    } catch (error) {
      console.error('Reading the operators failed:', error);
      setOperators([]);
    }
    setLoading(false);
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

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

  const save = async (values: OperatorDialogValues) => {
    try {
      if (dialog.mode === 'edit') {
        await call('operators.update', { id: dialog.operator.id, name: values.name, pin: values.pin, role: values.role });
      } else if (branchId && values.name && values.pin) {
        await call('operators.create', { branchId, name: values.name, pin: values.pin, role: values.role || 'operator' });
      }
    } catch (error) {
      // The dialog stays open with its fields, so the administrator can try again.
      console.error('Saving the operator failed:', error);
      return;
    }
    startSync();
    await load();
    setDialog({ mode: 'closed' });
  };

  if (loading) {
    return (
      <section className="users-screen users-loading" role="status">
        <ProgressIcon />
      </section>
    );
  }

  return (
    <section className="users-screen">
      <header className="users-header">
        <div>
          <h1 className="users-title">{t('users.title')}</h1>
          <p className="users-count">
            {operators.length} {t('users.count')}
          </p>
        </div>
        <button type="button" className="button button-primary" onClick={() => setDialog({ mode: 'add' })}>
          <Icon name="person_add" />
          <span>{t('users.add')}</span>
        </button>
      </header>
      <div className="users-table-card">
        <table className="data-table users-table">
          <thead>
            <tr>
              <th scope="col">{t('users.nameCol')}</th>
              <th scope="col">{t('users.roleCol')}</th>
              <th scope="col">{t('users.created')}</th>
              <th scope="col" />
            </tr>
          </thead>
          <tbody>
            {operators.map((operator) => (
              <tr key={operator.id}>
                <td className="users-name">{operator.name}</td>
                <td>
                  <span className={operator.role === 'admin' ? 'role-badge role-badge-admin' : 'role-badge'}>{operator.role}</span>
                </td>
                <td>{regionalDate(operator.created_at) ?? '-'}</td>
                <td className="users-actions">
                  <IconButton icon="edit" label={`${t('users.edit')}: ${operator.name}`} onClick={() => setDialog({ mode: 'edit', operator })} />
                  <IconButton icon="delete" label={`${t('common.delete')}: ${operator.name}`} onClick={() => void remove(operator)} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        {operators.length === 0 && (
          <div className="users-empty">
            <Icon name="group" className="users-empty-icon" />
            <p>{t('users.noOperators')}</p>
          </div>
        )}
      </div>
      {dialog.mode !== 'closed' && (
        <OperatorDialog
          editing={dialog.mode === 'edit' ? dialog.operator : null}
          onCancel={() => setDialog({ mode: 'closed' })}
          onSubmit={(values) => void save(values)}
        />
      )}
    </section>
  );
}
