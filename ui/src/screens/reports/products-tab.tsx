/** The products tab: the best sellers of the period by revenue and by units. */
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';

import type { Report } from '../../bridge/core-types';
import { money } from '../../lib/regional-format';
import { Panel } from './report-parts';

const kShown = 8;

export function ProductsTab({ products }: { products: Report['products'] }) {
  return (
    <div className="report-panels report-panels-even">
      <Panel title="Top Products by Revenue">
        <TopChart data={products.topByRevenue.slice(0, kShown)} dataKey="revenue" colour="#6366f1" format={(value) => [money(value), 'Revenue']} />
      </Panel>
      <Panel title="Top Products by Quantity Sold">
        <TopChart data={products.topByQuantity.slice(0, kShown)} dataKey="quantity" colour="#10b981" format={(value) => [String(value), 'Units Sold']} />
      </Panel>
    </div>
  );
}

interface TopChartProps {
  data: { name: string }[];
  dataKey: string;
  colour: string;
  format: (value: number) => [string, string];
}

function TopChart({ data, dataKey, colour, format }: TopChartProps) {
  return (
    <ResponsiveContainer width="100%" height={300}>
      <BarChart data={data} layout="vertical">
        <CartesianGrid strokeDasharray="3 3" />
        <XAxis type="number" />
        <YAxis type="category" dataKey="name" width={120} />
        <Tooltip formatter={(value) => format(Number(value))} />
        <Bar dataKey={dataKey} fill={colour} radius={[0, 4, 4, 0]} isAnimationActive={false} />
      </BarChart>
    </ResponsiveContainer>
  );
}
