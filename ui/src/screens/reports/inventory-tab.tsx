/** The inventory tab: stock counts and value, low stock, and every batch with a search. */
import { useVirtualizer } from '@tanstack/react-virtual';
import { useRef } from 'react';

import type { Report, StockDetail } from '../../bridge/core-types';
import { money, regionalDate } from '../../lib/regional-format';
import { FigureCard, Panel } from './report-parts';
import { stockMatches } from './report-rules';

const kAmberLimit = 10;
const kRowHeight = 49;

interface InventoryTabProps {
  inventory: Report['inventory'];
  search: string;
  onSearch: (text: string) => void;
}

export function InventoryTab({ inventory, search, onSearch }: InventoryTabProps) {
  const shown = inventory.stockDetails.filter((detail) => stockMatches(detail, search));
  return (
    <>
      <div className="report-cards">
        <FigureCard caption="Total Products" value={inventory.totalProducts} />
        <FigureCard caption="Total Batches" value={inventory.totalBatches} />
        <FigureCard caption="Stock Value" value={money(inventory.totalStockValue)} />
        <FigureCard caption="Out of Stock" value={inventory.outOfStock} tone="error" />
      </div>
      <Panel title="Low Stock Alerts (≤ 10 units)">
        {inventory.lowStockItems.length === 0 ? (
          <p className="report-empty">All items are sufficiently stocked.</p>
        ) : (
          <ul className="report-low-stock">
            {inventory.lowStockItems.map((item, index) => (
              <li key={`${item.name}-${index}`}>
                <span>{item.name}</span>
                <span className="report-tone-error">{item.stock} units left</span>
              </li>
            ))}
          </ul>
        )}
      </Panel>
      <Panel title="Branch Stock Details">
        <p className="report-subline">Synchronized batch records for this branch</p>
        <input
          className="field-input report-search"
          type="search"
          aria-label="Search stock"
          placeholder="Search stock by product, brand, batch..."
          value={search}
          onChange={(event) => onSearch(event.target.value)}
        />
        <StockTable details={shown} />
      </Panel>
    </>
  );
}

function quantityTone(quantity: number): string {
  if (quantity <= 0) return 'report-tone-error';
  return quantity <= kAmberLimit ? 'report-tone-warning' : '';
}

/** The batches, drawn only where the table is scrolled to: a branch may hold tens of thousands. */
function StockTable({ details }: { details: StockDetail[] }) {
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: details.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => kRowHeight,
    overscan: 12,
  });
  const drawn = rows.getVirtualItems();
  const above = drawn.length > 0 ? drawn[0].start : 0;
  const below = drawn.length > 0 ? rows.getTotalSize() - drawn[drawn.length - 1].end : 0;
  return (
    <div className="report-table-scroll" ref={scroller}>
      <table className="data-table report-table">
        <thead>
          <tr>
            <th>Product Name</th>
            <th>Category</th>
            <th>Batch #</th>
            <th className="report-number">In Stock</th>
            <th className="report-number">Cost (TZS)</th>
            <th className="report-number">Sale (TZS)</th>
            <th className="report-number">Total Value</th>
            <th>Expiry</th>
          </tr>
        </thead>
        <tbody>
          {details.length === 0 && (
            <tr>
              <td colSpan={8} className="report-empty">
                No matching stock records found.
              </td>
            </tr>
          )}
          {above > 0 && <tr aria-hidden="true" style={{ height: above }} />}
          {drawn.map((row) => {
            const detail = details[row.index];
            return (
              <tr key={detail.id} data-index={row.index} ref={rows.measureElement}>
                <td>
                  {detail.productName}
                  {detail.brandName && <small className="report-brand">{detail.brandName}</small>}
                </td>
                <td>{detail.category}</td>
                <td>{detail.batchNumber || '—'}</td>
                <td className={`report-number ${quantityTone(detail.quantity)}`}>{detail.quantity}</td>
                <td className="report-number">{money(detail.costPrice)}</td>
                <td className="report-number">{money(detail.salePrice)}</td>
                <td className="report-number">{money(detail.totalCostValue)}</td>
                <td>{regionalDate(detail.expiryDate) ?? 'N/A'}</td>
              </tr>
            );
          })}
          {below > 0 && <tr aria-hidden="true" style={{ height: below }} />}
        </tbody>
      </table>
    </div>
  );
}
