/**
 * Pieces every tab of the reports screen shares: the figure card, the titled panel, the pie of
 * named amounts and the chart colour list.
 */
import type { ReactNode } from 'react';
import { Cell, Pie, PieChart, ResponsiveContainer, Tooltip } from 'recharts';

import type { NamedValue } from '../../bridge/core-types';
import { money } from '../../lib/regional-format';
import { sliceLabel } from './report-rules';

/** Pie slices take these in order, starting again after the fifth. */
export const kChartColours = ['#6366f1', '#8b5cf6', '#ec4899', '#f59e0b', '#10b981'] as const;

export type FigureTone = 'plain' | 'positive' | 'error' | 'warning';

export function FigureCard({ caption, value, tone = 'plain' }: { caption: string; value: ReactNode; tone?: FigureTone }) {
  return (
    <div className="report-card">
      <span className="report-card-caption">{caption}</span>
      <strong className={`report-card-value report-tone-${tone}`}>{value}</strong>
    </div>
  );
}

export function Panel({ title, wide, children }: { title: string; wide?: boolean; children: ReactNode }) {
  return (
    <section className={wide ? 'report-panel report-panel-wide' : 'report-panel'} aria-label={title}>
      <h2 className="report-panel-title">{title}</h2>
      {children}
    </section>
  );
}

/** A pie of named amounts, each slice labelled with its name and share; the tooltip shows money. */
export function MoneyPie({ data, caption }: { data: NamedValue[]; caption: string }) {
  return (
    <ResponsiveContainer width="100%" height={260}>
      <PieChart>
        <Pie
          data={data}
          dataKey="value"
          nameKey="name"
          cx="50%"
          cy="50%"
          outerRadius={80}
          startAngle={90}
          endAngle={-270}
          labelLine={false}
          isAnimationActive={false}
          label={({ name, percent }) => sliceLabel(String(name), Number(percent ?? 0))}
        >
          {data.map((entry, index) => (
            <Cell key={entry.name} fill={kChartColours[index % kChartColours.length]} />
          ))}
        </Pie>
        <Tooltip formatter={(value) => [money(Number(value)), caption]} />
      </PieChart>
    </ResponsiveContainer>
  );
}
