/**
 * The stock the counter holds once loaded, and the filter of that list by the search text.
 *
 * - `stockEntries(stock)`: each saleable batch with its product, in batch order; a batch whose
 *   product was not loaded is left out.
 * - `matchingEntries(entries, query, limit?)`: the entries whose product's generic name, brand name
 *   or barcode contains the trimmed, lower-cased query; at most `limit` of them. A blank query
 *   matches every entry.
 */
import type { CounterStock, Product, StockEntry } from '../../bridge/core-types';

export function stockEntries(stock: CounterStock): StockEntry[] {
  const products = new Map(stock.products.map((product) => [product.id, product]));
  const entries: StockEntry[] = [];
  for (const batch of stock.batches) {
    const product = products.get(batch.product_id);
    if (product) entries.push({ product, batch });
  }
  return entries;
}

// The lower-cased texts a search looks in, made once per loaded product: a keystroke then scans
// tens of thousands of entries without lower-casing each again.
const searchTexts = new WeakMap<Product, string[]>();

function productMatches(product: Product, needle: string): boolean {
  let texts = searchTexts.get(product);
  if (!texts) {
    texts = [product.generic_name, product.brand_name, product.barcode]
      .filter((text): text is string => !!text)
      .map((text) => text.toLowerCase());
    searchTexts.set(product, texts);
  }
  return texts.some((text) => text.includes(needle));
}

export function matchingEntries(entries: readonly StockEntry[], query: string, limit = Infinity): StockEntry[] {
  const needle = query.trim().toLowerCase();
  const found: StockEntry[] = [];
  for (const entry of entries) {
    if (found.length >= limit) break;
    if (needle === '' || productMatches(entry.product, needle)) found.push(entry);
  }
  return found;
}
