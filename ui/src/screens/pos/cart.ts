/**
 * The counter's cart: at most one line per batch, in the order the lines were made. A line's
 * quantity runs from 1 to the stock its batch had when the counter loaded it; its unit price is
 * the batch's sale price when the line was made. Every function gives a new list.
 */
import type { SaleLine, StockEntry } from '../../bridge/core-types';

export interface CartLine {
  entry: StockEntry;
  quantity: number;
  unitPrice: number;
}

/** One more unit of the entry's batch: a new line of 1, or the line grown up to its stock. */
export function addToCart(lines: readonly CartLine[], entry: StockEntry): CartLine[] {
  const existing = lines.find((line) => line.entry.batch.id === entry.batch.id);
  if (!existing) return [...lines, { entry, quantity: 1, unitPrice: entry.batch.sale_price }];
  return changeQuantity(lines, entry.batch.id, 1);
}

/** The line's quantity moved by `step`, kept within 0 and its stock; a line at 0 leaves the cart. */
export function changeQuantity(lines: readonly CartLine[], batchId: string, step: number): CartLine[] {
  return lines
    .map((line) =>
      line.entry.batch.id === batchId
        ? { ...line, quantity: Math.min(line.entry.batch.quantity, Math.max(0, line.quantity + step)) }
        : line,
    )
    .filter((line) => line.quantity > 0);
}

export function removeLine(lines: readonly CartLine[], batchId: string): CartLine[] {
  return lines.filter((line) => line.entry.batch.id !== batchId);
}

/** The cart as the core prices and records it. */
export function saleLines(lines: readonly CartLine[]): SaleLine[] {
  return lines.map((line) => ({ batchId: line.entry.batch.id, quantity: line.quantity }));
}
