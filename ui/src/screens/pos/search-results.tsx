/**
 * The list under the search field: up to six matching stock entries, each a button that adds its
 * batch; a line saying so when nothing matches.
 */
import type { StockEntry } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { money } from '../../lib/regional-format';
import { brandOf } from './stock-entry-texts';

export const kSearchListLength = 6;

export function SearchResults({ entries, onPick }: { entries: StockEntry[]; onPick: (entry: StockEntry) => void }) {
  const { t } = useI18n();
  if (entries.length === 0) {
    return <p className="pos-search-results pos-search-empty">No in-stock products match your search.</p>;
  }
  return (
    <ul className="pos-search-results" aria-label={t('pos.searchPlaceholder')}>
      {entries.map((entry) => (
        <li key={entry.batch.id}>
          <button type="button" className="pos-search-entry" onClick={() => onPick(entry)}>
            <span className="pos-search-name">
              {entry.product.generic_name}
              {entry.batch.expired && <span className="pos-expired-badge">{t('pos.expired')}</span>}
            </span>
            <span className="pos-search-detail">
              {brandOf(entry.product)} · {money(entry.batch.sale_price)} · {entry.batch.quantity} in stock
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}
