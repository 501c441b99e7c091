/**
 * The counter at "/pos": find stock by barcode, search or tile, put units of batches into the
 * cart, take payment and complete the sale in one core call (which also starts the push).
 *
 * Built for a keyboard-wedge scanner: the code field has the focus on entry, after every add and
 * after the sale-completed dialog closes; F9 or Ctrl+Enter completes the sale, and Enter closes the
 * dialog. `onCode(text)` is the one way a scanned code is looked up, whatever read it.
 *
 * The stock is read on entry and after each sale. Expired batches are shown marked and refused.
 */
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';

import { call } from '../../bridge/rpc-client';
import type { CompletedSale, StockEntry } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { messageOf, useAction } from '../../lib/use-action';
import { useCoreQuery } from '../../lib/use-core-query';
import { BarcodeScanner } from '../../widgets/barcode-scanner/barcode-scanner';
import { IconButton } from '../../widgets/icon-button';
import { addToCart, changeQuantity, removeLine, saleLines, type CartLine } from './cart';
import { CartView } from './cart-view';
import { matchingEntries, stockEntries } from './counter-stock';
import { PaymentPanel } from './payment-panel';
import { SaleCompletedDialog } from './sale-completed-dialog';
import { kSearchListLength, SearchResults } from './search-results';
import { StockTiles } from './stock-tiles';
import { useSaleTotals } from './use-sale-totals';
import './pos.css';

const kSaleFailed = 'Sale could not be saved. No receipt was generated.';

function isCompleteShortcut(event: { key: string; ctrlKey: boolean; metaKey: boolean }): boolean {
  return event.key === 'F9' || (event.key === 'Enter' && (event.ctrlKey || event.metaKey));
}

export function PosScreen() {
  const { t } = useI18n();
  const stock = useCoreQuery(() => call('sale.load'));
  const entries = useMemo(() => (stock.data ? stockEntries(stock.data) : []), [stock.data]);

  const [cart, setCart] = useState<CartLine[]>([]);
  const [code, setCode] = useState('');
  const [search, setSearch] = useState('');
  const [paymentMethod, setPaymentMethod] = useState('cash');
  const [discount, setDiscount] = useState('0');
  const [tendered, setTendered] = useState('');
  const [completed, setCompleted] = useState<CompletedSale | null>(null);
  const sale = useAction();
  const lines = useMemo(() => saleLines(cart), [cart]);
  const { totals, error: totalsError } = useSaleTotals(lines, discount, tendered);

  const codeField = useRef<HTMLInputElement>(null);
  const focusCode = () => codeField.current?.focus();
  const [scanning, setScanning] = useState(false);

  const deferredSearch = useDeferredValue(search);
  const matches = useMemo(() => matchingEntries(entries, deferredSearch), [entries, deferredSearch]);
  const searching = deferredSearch.trim() !== '';

  const add = (entry: StockEntry | null) => {
    focusCode();
    if (!entry) return;
    if (entry.batch.expired) {
      sale.setError(t('pos.expiredBatch'));
      return;
    }
    sale.setError(null);
    setCart((now) => addToCart(now, entry));
  };

  /** Looks up a barcode or batch id and adds what it finds; nothing is shown for no match. */
  const onCode = async (text: string) => {
    if (text.trim() === '') return;
    try {
      add(await call('sale.lookup', { code: text }));
    } catch (failure) {
      sale.setError(messageOf(failure, 'Lookup failed'));
    }
  };

  const onCodeKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || isCompleteShortcut(event)) return;
    event.preventDefault();
    const text = code;
    setCode('');
    void onCode(text);
  };

  const onSearchKey = async (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || isCompleteShortcut(event)) return;
    event.preventDefault();
    const query = search;
    if (query.trim() === '') return;
    setSearch('');
    try {
      add(await call('sale.pick', { query }));
    } catch (failure) {
      sale.setError(messageOf(failure, 'Lookup failed'));
    }
  };

  const pick = (entry: StockEntry) => {
    setSearch('');
    add(entry);
  };

  const complete = async () => {
    if (cart.length === 0 || sale.busy || completed) return;
    await sale.run(async () => {
      const recorded = await call('sale.complete', { lines, paymentMethod, discount, tendered });
      setCart([]);
      setTendered('');
      setDiscount('0');
      setCompleted(recorded);
      void stock.reload();
    }, kSaleFailed);
  };

  // The shortcut works wherever the focus is on the screen; the latest `complete` is used.
  const completeRef = useRef(complete);
  completeRef.current = complete;
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (!isCompleteShortcut(event)) return;
      event.preventDefault();
      void completeRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const closeCompleted = useCallback(() => setCompleted(null), []);
  useEffect(() => {
    if (!completed) codeField.current?.focus();
  }, [completed]);

  return (
    <section className="pos-screen">
      <div className="pos-main">
        <div className="pos-finders">
          <input
            ref={codeField}
            className="field-input pos-code"
            aria-label={t('pos.scanBarcode')}
            placeholder={t('pos.scanBarcode')}
            autoComplete="off"
            value={code}
            onChange={(event) => setCode(event.target.value)}
            onKeyDown={onCodeKey}
          />
          <IconButton icon="qr_code_scanner" label={t('pos.scanBarcode')} onClick={() => setScanning(true)} />
          <div className="pos-search">
            <input
              type="search"
              className="field-input"
              aria-label={t('pos.searchPlaceholder')}
              placeholder={t('pos.searchPlaceholder')}
              autoComplete="off"
              value={search}
              onChange={(event) => setSearch(event.target.value)}
              onKeyDown={(event) => void onSearchKey(event)}
            />
            {searching && <SearchResults entries={matches.slice(0, kSearchListLength)} onPick={pick} />}
          </div>
        </div>
        {cart.length > 0 ? (
          <CartView
            lines={cart}
            onStep={(batchId, step) => setCart((now) => changeQuantity(now, batchId, step))}
            onRemove={(batchId) => setCart((now) => removeLine(now, batchId))}
          />
        ) : (
          stock.data && <StockTiles key={deferredSearch} entries={matches} onPick={pick} />
        )}
      </div>
      <PaymentPanel
        error={sale.error ?? totalsError ?? stock.error}
        paymentMethod={paymentMethod}
        onPaymentMethod={setPaymentMethod}
        discount={discount}
        onDiscount={setDiscount}
        tendered={tendered}
        onTendered={setTendered}
        totals={totals}
        canComplete={cart.length > 0}
        processing={sale.busy}
        onComplete={() => void complete()}
      />
      {completed && <SaleCompletedDialog sale={completed} onDone={closeCompleted} />}
      {scanning && (
        <BarcodeScanner
          onReport={(text) => {
            setScanning(false);
            void onCode(text);
          }}
          onClose={() => {
            setScanning(false);
            focusCode();
          }}
        />
      )}
    </section>
  );
}
