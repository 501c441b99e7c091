/**
 * The start panel shown while the cart is empty: a hint, then a tile per stock entry. Only a
 * bounded page of tiles is drawn, however long the stock list, and "Show more" draws the next
 * page, so a counter with tens of thousands of batches stays quick.
 */
import { useState } from 'react';

import type { StockEntry } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { money } from '../../lib/regional-format';
import { Icon } from '../../widgets/icon';
import { brandOf } from './stock-entry-texts';

export const kTilePage = 48;

export function StockTiles({ entries, onPick }: { entries: StockEntry[]; onPick: (entry: StockEntry) => void }) {
  const { t } = useI18n();
  const [shown, setShown] = useState(kTilePage);
  const visible = entries.slice(0, shown);

  return (
    <div className="pos-start">
      <div className="pos-start-hint">
        <Icon name="point_of_sale" className="pos-start-icon" />
        <h2>{t('pos.chooseProducts')}</h2>
        <p>{t('pos.chooseProductsHint')}</p>
      </div>
      {entries.length === 0 ? (
        <div className="pos-no-stock">
          <p className="pos-no-stock-title">{t('pos.noSaleableStock')}</p>
          <p>{t('pos.noSaleableStockHint')}</p>
        </div>
      ) : (
        <>
          <ul className="pos-tiles">
            {visible.map((entry) => (
              <li key={entry.batch.id}>
                <StockTile entry={entry} onPick={onPick} />
              </li>
            ))}
          </ul>
          {visible.length < entries.length && (
            <div className="pos-tiles-more">
              <span>{t('pos.showingCount', { shown: visible.length, total: entries.length })}</span>
              <button type="button" className="button button-secondary" onClick={() => setShown((now) => now + kTilePage)}>
                {t('pos.showMore')}
              </button>
            </div>
          )}
        </>
      )}
    </div>
  );
}

function StockTile({ entry, onPick }: { entry: StockEntry; onPick: (entry: StockEntry) => void }) {
  const { t } = useI18n();
  const { product, batch } = entry;
  return (
    <button
      type="button"
      className={batch.expired ? 'pos-tile pos-tile-expired' : 'pos-tile'}
      onClick={() => onPick(entry)}
    >
      <span className="pos-tile-name">{product.generic_name}</span>
      <span className="pos-tile-brand">{brandOf(product)}</span>
      <span className="pos-tile-price">{money(batch.sale_price)}</span>
      <span className="pos-tile-stock">
        {batch.quantity} {t('pos.inStock')}
      </span>
      {batch.expired ? (
        <span className="pos-expired-badge">{t('pos.expired')}</span>
      ) : (
        <span className="pos-tile-add">
          <Icon name="add_shopping_cart" />
          {t('pos.addToCart')}
        </span>
      )}
    </button>
  );
}
