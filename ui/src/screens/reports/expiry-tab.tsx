/** The expiry tab: batches by time left before expiry, and those of the coming week. */
import type { Report } from '../../bridge/core-types';
import { regionalDate } from '../../lib/regional-format';
import { FigureCard, Panel } from './report-parts';

const kUrgentDays = 3;

export function ExpiryTab({ expiry }: { expiry: Report['expiry'] }) {
  return (
    <>
      <div className="report-cards">
        <FigureCard caption="Expired" value={expiry.expired} tone="error" />
        <FigureCard caption="Expiring ≤ 7 Days" value={expiry.expiring7days} />
        <FigureCard caption="Expiring ≤ 30 Days" value={expiry.expiring30days} />
        <FigureCard caption="Expiring ≤ 90 Days" value={expiry.expiring90days} />
      </div>
      <Panel title="Expiring Soon (Next 7 Days)">
        {expiry.expiringList.length === 0 ? (
          <p className="report-empty">No batches expiring soon</p>
        ) : (
          <table className="data-table report-table">
            <thead>
              <tr>
                <th>Product</th>
                <th>Batch</th>
                <th>Expiry</th>
                <th className="report-number">Stock</th>
                <th>Days Left</th>
              </tr>
            </thead>
            <tbody>
              {expiry.expiringList.map((entry) => (
                <tr key={entry.batchId}>
                  <td>{entry.name}</td>
                  <td>{entry.batchId.slice(0, 8)}...</td>
                  <td>{regionalDate(entry.expiry)}</td>
                  <td className="report-number">{entry.stock}</td>
                  <td>
                    <span className={entry.daysLeft <= kUrgentDays ? 'report-chip report-chip-urgent' : 'report-chip report-chip-soon'}>
                      {entry.daysLeft} days
                    </span>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </Panel>
    </>
  );
}
