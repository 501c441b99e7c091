/** The sales tab: takings of the period, the revenue per day and the split by payment method. */
import { CartesianGrid, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';

import type { Report } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { money } from '../../lib/regional-format';
import { FigureCard, MoneyPie, Panel, kChartColours } from './report-parts';

export function SalesTab({ sales }: { sales: Report['sales'] }) {
  const { t } = useI18n();
  return (
    <>
      <div className="report-cards">
        <FigureCard caption={t('reports.totalRevenue')} value={money(sales.totalRevenue)} />
        <FigureCard caption={t('reports.transactions')} value={sales.totalSales} />
        <FigureCard caption={t('reports.avgTransaction')} value={money(sales.avgTransaction)} />
        <FigureCard caption={t('reports.totalTax')} value={money(sales.totalTax)} />
        <FigureCard caption={t('reports.discountsGiven')} value={money(sales.totalDiscount)} />
      </div>
      <div className="report-panels">
        <Panel title={t('reports.revenueTrend')} wide>
          <ResponsiveContainer width="100%" height={260}>
            <LineChart data={sales.chartData}>
              <CartesianGrid strokeDasharray="3 3" />
              <XAxis dataKey="label" />
              <YAxis width={80} />
              <Tooltip formatter={(value) => [money(Number(value)), 'Revenue']} />
              <Line type="monotone" dataKey="revenue" stroke={kChartColours[0]} strokeWidth={2} dot={false} isAnimationActive={false} />
            </LineChart>
          </ResponsiveContainer>
        </Panel>
        <Panel title={t('reports.paymentMethods')}>
          <MoneyPie data={sales.byPaymentMethod} caption="Revenue" />
        </Panel>
      </div>
    </>
  );
}
