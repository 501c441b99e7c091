/**
 * The supplier marketplace at "/marketplace": supplier offers from the vendor's portal (the core
 * falls back to the cloud's offers when the portal refuses), searched and filtered here, a cart
 * that lives while the screen is open, checkout with one supplier per order, and the suppliers'
 * connection requests. Every portal call goes through the core, which holds the cloud token.
 */
import { useCallback, useEffect, useState } from 'react';

import type { CartLine, CatalogueItem } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { money } from '../../lib/regional-format';
import { messageOf } from '../../lib/use-action';
import { useCoreQuery } from '../../lib/use-core-query';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { ProgressIcon } from '../../widgets/progress-icon';
import { CartDialog } from './cart-dialog';
import { addToCart, categoriesOf, removeFromCart, setCartQuantity, visibleItems } from './cart';
import { ConnectionRequests, useConnectionRequests } from './connection-requests';
import './marketplace.css';

type Mode = 'browse' | 'connections';

const loadCatalogue = () => call('marketplace.catalogue');

export function MarketplaceScreen() {
  const { t } = useI18n();
  const [mode, setMode] = useState<Mode>('browse');
  const catalogue = useCoreQuery(loadCatalogue);
  const connections = useConnectionRequests();
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState<string | null>(null);
  const [cart, setCart] = useState<CartLine[]>([]);
  const [cartOpen, setCartOpen] = useState(false);
  const [wallet, setWallet] = useState('');
  const [sending, setSending] = useState(false);

  useEffect(() => {
    void call('settings.get', { key: 'payme_wallet_number' }).then((stored) => {
      if (typeof stored === 'string' && stored !== '') setWallet(stored);
    });
  }, []);

  const showConnections = () => {
    setMode('connections');
    void connections.reload();
  };

  const placeOrder = useCallback(async () => {
    if (cart.length === 0) return;
    setSending(true);
    try {
      const placed = await call('marketplace.placeOrder', { lines: cart, wallet });
      if (placed) {
        setCart([]);
        setCartOpen(false);
        window.alert(`Order ${placed.orderName} sent. Total ${money(placed.total)}. ${placed.note}`.trim());
      }
    } catch (failure) {
      window.alert(messageOf(failure, 'Failed to place order'));
    } finally {
      setSending(false);
    }
  }, [cart, wallet]);

  if (catalogue.loading && mode === 'browse') {
    return (
      <div className="marketplace-loading" role="status" aria-label={t('marketplace.title')}>
        <ProgressIcon />
      </div>
    );
  }

  const items = catalogue.data ?? [];
  const shown = visibleItems(items, search, category);
  const pending = connections.list.filter((request) => request.status === 'pending').length;
  return (
    <section className="marketplace-screen">
      <header className="marketplace-header">
        <div>
          <h1>{t('marketplace.title')}</h1>
          <p className="marketplace-subtitle">{t('marketplace.subtitle')}</p>
        </div>
        {mode === 'browse' && (
          <button type="button" className="button button-primary" onClick={() => setCartOpen(true)}>
            <Icon name="shopping_cart" />
            <span>{`${t('marketplace.cart')} (${cart.length})`}</span>
          </button>
        )}
      </header>

      <div className="marketplace-tabs" role="tablist">
        <button type="button" role="tab" aria-selected={mode === 'browse'} onClick={() => setMode('browse')}>
          {t('marketplace.browse')}
        </button>
        <button type="button" role="tab" aria-selected={mode === 'connections'} onClick={showConnections}>
          {t('marketplace.connectionRequests')}
          {pending > 0 && <span className="marketplace-badge">{pending}</span>}
        </button>
      </div>

      {mode === 'connections' ? (
        <ConnectionRequests requests={connections} />
      ) : (
        <>
          {catalogue.error && (
            <div className="marketplace-error">
              <ErrorBox message={catalogue.error || 'Failed to load marketplace'} />
              <button type="button" className="button button-secondary" onClick={() => void catalogue.reload()}>
                {t('marketplace.retry')}
              </button>
            </div>
          )}
          <div className="marketplace-filters">
            <input
              className="field-input marketplace-search"
              type="search"
              aria-label={t('marketplace.searchPlaceholder')}
              placeholder={t('marketplace.searchPlaceholder')}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
            <div className="marketplace-categories" role="group" aria-label={t('marketplace.allCategories')}>
              {[null, ...categoriesOf(items)].map((name) => (
                <button
                  key={name ?? ''}
                  type="button"
                  className="marketplace-category"
                  aria-pressed={category === name}
                  onClick={() => setCategory(name)}
                >
                  {name ?? t('marketplace.allCategories')}
                </button>
              ))}
            </div>
          </div>
          {shown.length === 0 ? (
            <div className="marketplace-empty">
              <Icon name="storefront" />
              <p>{t(items.length === 0 ? 'marketplace.noProductsYet' : 'marketplace.noProductsFound')}</p>
              <p className="marketplace-hint">{t('marketplace.suppliersPublishHint')}</p>
            </div>
          ) : (
            <ul className="marketplace-grid">
              {shown.map((item) => (
                <OfferCard key={item.id} item={item} onAdd={() => setCart((lines) => addToCart(lines, item))} />
              ))}
            </ul>
          )}
        </>
      )}

      {cartOpen && (
        <CartDialog
          cart={cart}
          wallet={wallet}
          sending={sending}
          onWallet={setWallet}
          onQuantity={(id, quantity) => setCart((lines) => setCartQuantity(lines, id, quantity))}
          onRemove={(id) => setCart((lines) => removeFromCart(lines, id))}
          onPlaceOrder={() => void placeOrder()}
          onClose={() => setCartOpen(false)}
        />
      )}
    </section>
  );
}

function OfferCard({ item, onAdd }: { item: CatalogueItem; onAdd: () => void }) {
  const { t } = useI18n();
  return (
    <li className="marketplace-card" aria-label={item.productName}>
      <div className="marketplace-card-title">
        <h2>{item.productName}</h2>
        {item.verified && (
          <span className="marketplace-verified" title="Verified supplier" aria-label="Verified supplier">
            <Icon name="verified" />
          </span>
        )}
      </div>
      <p className="marketplace-supplier">{item.supplierName}</p>
      <p className="marketplace-category-line">
        {item.category}
        {item.packSize && ` · ${item.packSize}`}
      </p>
      <div className="marketplace-card-price">
        <strong>{money(item.unitPrice)}</strong>
        <button type="button" className="button button-primary" onClick={onAdd}>
          <Icon name="add_shopping_cart" />
          <span>{t('marketplace.add')}</span>
        </button>
      </div>
      <p className="marketplace-card-facts">
        {`${t('marketplace.minOrder')}: ${item.minOrderQty} · ${t('marketplace.stock')}: ${item.stockAvailable}`}
      </p>
    </li>
  );
}
