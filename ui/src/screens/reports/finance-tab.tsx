/** The finance tab: profit and loss of the period, expenditure by category and the expenses. */
import { Bar, BarChart, CartesianGrid, Cell, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';

import type { Report } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { money } from '../../lib/regional-format';
import { ExpensesPanel, type ExpenseForm } from './expenses-panel';
import { FigureCard, MoneyPie, Panel } from './report-parts';

const kRevenueColour = '#6366f1';
const kCostColour = '#f59e0b';
const kGainColour = '#10b981';
const kLossColour = '#ef4444';

interface FinanceTabProps {
  finance: Report['finance'];
  form: ExpenseForm;
  onExpensesChanged: () => Promise<void>;
}

export function FinanceTab({ finance, form, onExpensesChanged }: FinanceTabProps) {
  const { t } = useI18n();
  const gain = finance.netProfit >= 0;
  // Both profit bars follow the net result, as the owner reads the chart as one verdict.
  const resultColour = gain ? kGainColour : kLossColour;
  const bars = [
    { name: 'Revenue', value: finance.revenue, colour: kRevenueColour },
    { name: 'COGS', value: finance.cogs, colour: kCostColour },
    { name: 'Gross Profit', value: finance.grossProfit, colour: resultColour },
    { name: 'Expenditure', value: finance.expenses, colour: kCostColour },
    { name: 'Net', value: finance.netProfit, colour: resultColour },
  ];
  return (
    <>
      <div className="report-cards">
        <FigureCard caption={t('reports.revenueKpi')} value={money(finance.revenue)} />
        <FigureCard caption={t('reports.cogs')} value={money(finance.cogs)} />
        <FigureCard
          caption={t('reports.grossProfit')}
          value={money(finance.grossProfit)}
          tone={finance.grossProfit >= 0 ? 'positive' : 'error'}
        />
        <FigureCard caption={t('reports.expenditure')} value={money(finance.expenses)} tone="warning" />
        <FigureCard
          caption={`Net ${gain ? 'Profit' : 'Loss'} · ${finance.margin.toFixed(1)}% margin`}
          value={money(finance.netProfit)}
          tone={gain ? 'positive' : 'error'}
        />
      </div>
      <div className="report-panels">
        <Panel title={t('reports.profitLoss')} wide>
          <ResponsiveContainer width="100%" height={260}>
            <BarChart data={bars} layout="vertical">
              <CartesianGrid strokeDasharray="3 3" />
              <XAxis type="number" />
              <YAxis type="category" dataKey="name" width={90} />
              <Tooltip formatter={(value) => [money(Number(value)), 'Amount']} />
              <Bar dataKey="value" radius={[0, 4, 4, 0]} isAnimationActive={false}>
                {bars.map((bar) => (
                  <Cell key={bar.name} fill={bar.colour} />
                ))}
              </Bar>
            </BarChart>
          </ResponsiveContainer>
        </Panel>
        <Panel title={t('reports.expByCategory')}>
          {finance.expensesByCategory.length > 0 ? (
            <MoneyPie data={finance.expensesByCategory} caption="Spent" />
          ) : (
            <p className="report-empty">{t('reports.noExpenses')}</p>
          )}
        </Panel>
      </div>
      <ExpensesPanel rows={finance.expenseRows} form={form} onChanged={onExpensesChanged} />
    </>
  );
}
