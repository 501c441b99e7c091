/** The line of the last seven days' revenue, one point a day, with the amount on hovering. */
import { CartesianGrid, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';

import type { ChartPoint } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { money, regionalNumber } from '../../lib/regional-format';

const kTick = { fontSize: 12 };

export function RevenueChart({ points }: { points: ChartPoint[] }) {
  const { t } = useI18n();
  return (
    <ResponsiveContainer width="100%" height={180}>
      <LineChart data={points} margin={{ top: 8, right: 16, bottom: 0, left: 8 }}>
        <CartesianGrid strokeDasharray="3 3" />
        <XAxis dataKey="label" tick={kTick} />
        <YAxis tick={kTick} tickFormatter={(value: number) => regionalNumber(value)} />
        <Tooltip formatter={(value) => [money(Number(value)), t('dashboard.revenue')]} />
        <Line type="monotone" dataKey="value" stroke="var(--colour-primary)" strokeWidth={2} dot={false} isAnimationActive={false} />
      </LineChart>
    </ResponsiveContainer>
  );
}
