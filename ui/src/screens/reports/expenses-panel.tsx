/**
 * The expenditure panel of the finance tab: the form that records an expense and the list of the
 * period's expenses with their delete buttons. The form's values and its message belong to the
 * reports screen (`useExpenseForm`), so they outlive the reloads that redraw the tab.
 */
import { useState } from 'react';

import { call } from '../../bridge/rpc-client';
import type { ExpenseRow } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { money } from '../../lib/regional-format';
import { IconButton } from '../../widgets/icon-button';
import { LabelledField } from '../../widgets/labelled-field';
import { Panel } from './report-parts';
import { amountEntry, capitalised } from './report-rules';

const kCategories = ['rent', 'utilities', 'salaries', 'transport', 'supplies', 'marketing', 'maintenance', 'other'];

export interface ExpenseForm {
  shown: boolean;
  category: string;
  description: string;
  amount: string;
  date: string;
  saving: boolean;
  message: { text: string; failed: boolean } | null;
  update: (change: Partial<Omit<ExpenseForm, 'update'>>) => void;
}

/** The form's state, starting hidden on the category "rent" and the given date. */
export function useExpenseForm(initialDate: string): ExpenseForm {
  const [state, setState] = useState<Omit<ExpenseForm, 'update'>>({
    shown: false,
    category: kCategories[0],
    description: '',
    amount: '',
    date: initialDate,
    saving: false,
    message: null,
  });
  return { ...state, update: (change) => setState((previous) => ({ ...previous, ...change })) };
}

interface ExpensesPanelProps {
  rows: ExpenseRow[];
  form: ExpenseForm;
  onChanged: () => Promise<void>;
}

export function ExpensesPanel({ rows, form, onChanged }: ExpensesPanelProps) {
  const { t } = useI18n();

  const save = async () => {
    form.update({ saving: true, message: null });
    try {
      const { saved } = await call('expenses.save', {
        category: form.category,
        description: form.description,
        amount: form.amount,
        expenseDate: form.date,
      });
      if (!saved) {
        form.update({ saving: false, message: { text: t('reports.expErrAmount'), failed: true } });
        return;
      }
      form.update({ saving: false, shown: false, description: '', amount: '', message: { text: t('reports.expSaved'), failed: false } });
      await onChanged();
    } catch (failure) {
      console.error('saveExpense failed:', failure);
      form.update({ saving: false, message: { text: t('reports.expErrSave'), failed: true } });
    }
  };

  const remove = async (id: string) => {
    try {
      await call('expenses.delete', { id });
      await onChanged();
    } catch (failure) {
      console.error('deleteExpense failed:', failure);
    }
  };

  return (
    <Panel title={t('reports.branchExpenditure')}>
      <button type="button" className="button button-secondary report-add-expense" onClick={() => form.update({ shown: !form.shown })}>
        {t('reports.addExpense')}
      </button>
      {form.shown && (
        <form
          className="report-expense-form"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <LabelledField id="expense-category" label={t('reports.expCategoryCol')}>
            <select
              id="expense-category"
              className="field-input"
              value={form.category}
              onChange={(event) => form.update({ category: event.target.value })}
            >
              {kCategories.map((code) => (
                <option key={code} value={code}>
                  {capitalised(code)}
                </option>
              ))}
            </select>
          </LabelledField>
          <LabelledField id="expense-description" label={t('reports.expDescCol')}>
            <input
              id="expense-description"
              className="field-input"
              placeholder={t('reports.descOptional')}
              value={form.description}
              onChange={(event) => form.update({ description: event.target.value })}
            />
          </LabelledField>
          <LabelledField id="expense-amount" label={t('reports.expAmountCol')}>
            <input
              id="expense-amount"
              className="field-input"
              inputMode="decimal"
              placeholder={t('reports.amountTzs')}
              value={form.amount}
              onChange={(event) => form.update({ amount: amountEntry(event.target.value) })}
            />
          </LabelledField>
          <LabelledField id="expense-date" label={t('reports.expDateCol')}>
            <input
              id="expense-date"
              className="field-input"
              type="date"
              value={form.date}
              onChange={(event) => form.update({ date: event.target.value })}
            />
          </LabelledField>
          <button type="submit" className="button button-primary" disabled={form.saving || form.amount === ''}>
            {form.saving ? t('reports.expSaving') : t('common.save')}
          </button>
        </form>
      )}
      {form.message && (
        <p className={form.message.failed ? 'report-form-message report-tone-error' : 'report-form-message'} role="status">
          {form.message.text}
        </p>
      )}
      {rows.length === 0 ? (
        <p className="report-empty">{t('reports.noExpenses')}</p>
      ) : (
        <table className="data-table report-table">
          <thead>
            <tr>
              <th>{t('reports.expDateCol')}</th>
              <th>{t('reports.expCategoryCol')}</th>
              <th>{t('reports.expDescCol')}</th>
              <th className="report-number">{t('reports.expAmountCol')}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.id}>
                <td>{row.expense_date}</td>
                <td>{row.category.split(' ').map(capitalised).join(' ')}</td>
                <td>{row.description ?? '—'}</td>
                <td className="report-number">{money(row.amount)}</td>
                <td>
                  <IconButton icon="delete" label={t('reports.deleteExpense')} onClick={() => void remove(row.id)} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Panel>
  );
}
