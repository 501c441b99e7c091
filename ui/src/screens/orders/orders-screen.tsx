/**
 * The supplier orders at "/orders": the local copies of this branch's orders (the pull brings
 * them; the device never writes them), newest first, each opening to its lines, and payment by
 * mobile money of an order its supplier has approved. The refresh button runs a sync cycle and
 * reads again; so does every payment attempt that the portal accepted.
 */
import { useCallback, useEffect, useState } from 'react';

import type { PaymentReceipt, SupplierOrder } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { messageOf } from '../../lib/use-action';
import { useCoreQuery } from '../../lib/use-core-query';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { orderAmount, statusChipClass, statusKey } from './order-status';
import { PaymentReceiptDialog } from './payment-receipt-dialog';
import './orders.css';

const loadOrders = () => call('orders.load');

export function OrdersScreen() {
  const { t } = useI18n();
  const orders = useCoreQuery(loadOrders);
  const [refreshing, setRefreshing] = useState(false);
  const [openId, setOpenId] = useState<string | null>(null);
  const [wallet, setWallet] = useState('');
  const [payingId, setPayingId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [receipt, setReceipt] = useState<PaymentReceipt | null>(null);

  const storedWallet = orders.data?.wallet;
  useEffect(() => {
    if (typeof storedWallet === 'string') setWallet(storedWallet);
  }, [storedWallet]);

  const refresh = useCallback(async () => {
    setRefreshing(true);
    try {
      await call('sync.run');
    } catch {
      // Whatever the cycle's outcome, the list shows what the device holds now.
    } finally {
      await orders.reload();
      setRefreshing(false);
    }
  }, [orders]);

  const pay = async (order: SupplierOrder) => {
    setError(null);
    setPayingId(order.id);
    try {
      const outcome = await call('orders.pay', { orderId: order.id, wallet });
      if (outcome.receipt) setReceipt(outcome.receipt);
      else window.alert(outcome.alert);
      await refresh();
    } catch (failure) {
      setError(messageOf(failure, 'Payment failed'));
    } finally {
      setPayingId(null);
    }
  };

  const list = orders.data?.orders ?? [];
  return (
    <section className="orders-screen">
      <header className="orders-header">
        <div>
          <h1>{t('orders.title')}</h1>
          <p className="orders-subtitle">{t('orders.subtitle')}</p>
        </div>
        <button type="button" className="button button-secondary" disabled={refreshing} onClick={() => void refresh()}>
          <Icon name="sync" className={refreshing ? 'orders-turning' : undefined} />
          <span>{t(refreshing ? 'orders.syncing' : 'orders.refresh')}</span>
        </button>
      </header>

      {error && <ErrorBox message={error} />}

      {orders.loading && !orders.data ? (
        <p className="orders-empty" role="status">
          {t('orders.loading')}
        </p>
      ) : list.length === 0 ? (
        <div className="orders-empty">
          <Icon name="local_shipping" />
          <p>{t('orders.noOrders')}</p>
        </div>
      ) : (
        <ul className="orders-list">
          {list.map((order) => (
            <OrderCard
              key={order.id}
              order={order}
              open={openId === order.id}
              onToggle={() => setOpenId(openId === order.id ? null : order.id)}
              wallet={wallet}
              onWallet={setWallet}
              paying={payingId === order.id}
              onPay={() => void pay(order)}
            />
          ))}
        </ul>
      )}

      {receipt && <PaymentReceiptDialog receipt={receipt} onClose={() => setReceipt(null)} />}
    </section>
  );
}

interface OrderCardProps {
  order: SupplierOrder;
  open: boolean;
  onToggle: () => void;
  wallet: string;
  onWallet: (text: string) => void;
  paying: boolean;
  onPay: () => void;
}

function OrderCard({ order, open, onToggle, wallet, onWallet, paying, onPay }: OrderCardProps) {
  const { t } = useI18n();
  const waiting = order.status === 'pending' && !order.supplier_approved_at;
  const walletId = `orders-wallet-${order.id}`;
  return (
    <li className="orders-card">
      <button type="button" className="orders-card-header" aria-expanded={open} onClick={onToggle}>
        <span className="orders-card-names">
          <strong>{order.order_reference}</strong>
          <span>{order.supplier_name}</span>
        </span>
        <span className="orders-card-status">
          <strong>{orderAmount(order.currency, order.total)}</strong>
          <span className={statusChipClass(order.displayedStatus)}>{t(statusKey(order.displayedStatus))}</span>
          <Icon name={open ? 'expand_less' : 'expand_more'} />
        </span>
      </button>
      {open && (
        <div className="orders-card-body">
          <ul className="orders-lines">
            {order.lines.map((line) => (
              <li key={line.id}>
                <span>{`${line.product_name ?? ''} × ${line.quantity}`}</span>
                <span>{orderAmount(order.currency, line.quantity * line.unit_price)}</span>
              </li>
            ))}
          </ul>
          {waiting && <p className="orders-waiting">{t('orders.waitingApproval', { supplier: order.supplier_name ?? '' })}</p>}
          {order.displayedStatus === 'approved' && (
            <div className="orders-pay">
              <input
                id={walletId}
                className="field-input"
                type="tel"
                aria-label={t('orders.mmPlaceholder')}
                placeholder={t('orders.mmPlaceholder')}
                value={wallet}
                onChange={(event) => onWallet(event.target.value)}
              />
              <button type="button" className="button button-primary" disabled={paying} onClick={onPay}>
                <Icon name="smartphone" />
                <span>{t(paying ? 'orders.paying' : 'orders.payViaMm')}</span>
              </button>
            </div>
          )}
        </div>
      )}
    </li>
  );
}
