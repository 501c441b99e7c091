/**
 * The marketplace cart: its lines with quantity buttons, the total (computed by the core, as
 * checkout computes it), the wallet number shared with the order, and the order button.
 */
import { useEffect, useRef, useState } from 'react';

import type { CartLine } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { money } from '../../lib/regional-format';
import { useFocusTrap } from '../../lib/use-focus-trap';
import { IconButton } from '../../widgets/icon-button';
import { TextField } from '../../widgets/text-field';

interface CartDialogProps {
  cart: CartLine[];
  wallet: string;
  sending: boolean;
  onWallet: (text: string) => void;
  onQuantity: (itemId: string, quantity: number) => void;
  onRemove: (itemId: string) => void;
  onPlaceOrder: () => void;
  onClose: () => void;
}

export function CartDialog({ cart, wallet, sending, onWallet, onQuantity, onRemove, onPlaceOrder, onClose }: CartDialogProps) {
  const { t } = useI18n();
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(panel, true);
  const [total, setTotal] = useState(0);

  useEffect(() => {
    let current = true;
    void call('marketplace.cartTotal', { lines: cart }).then((value) => current && setTotal(value));
    return () => {
      current = false;
    };
  }, [cart]);

  return (
    <div className="dialog-backdrop" onKeyDown={(event) => event.key === 'Escape' && onClose()}>
      <div ref={panel} className="dialog marketplace-cart" role="dialog" aria-modal="true" aria-labelledby="cart-title">
        <div className="dialog-header">
          <h2 id="cart-title">{t('marketplace.cart')}</h2>
          <IconButton icon="close" label={t('common.close')} onClick={onClose} />
        </div>
        {cart.length === 0 ? (
          <p className="marketplace-empty-cart">{t('marketplace.emptyCart')}</p>
        ) : (
          <ul className="marketplace-cart-lines">
            {cart.map(({ item, quantity }) => (
              <li key={item.id} aria-label={item.productName}>
                <div>
                  <strong>{item.productName}</strong>
                  <span>{`${money(item.unitPrice)} x ${quantity}`}</span>
                  <span className="marketplace-supplier">{item.supplierName}</span>
                </div>
                <div className="marketplace-quantity">
                  <IconButton icon="remove" label={t('marketplace.oneLess')} onClick={() => onQuantity(item.id, quantity - 1)} />
                  <span aria-label={t('common.quantity')}>{quantity}</span>
                  <IconButton icon="add" label={t('marketplace.oneMore')} onClick={() => onQuantity(item.id, quantity + 1)} />
                  <IconButton icon="delete" label={t('common.delete')} onClick={() => onRemove(item.id)} />
                </div>
              </li>
            ))}
          </ul>
        )}
        <div className="marketplace-cart-total">
          <span>{t('marketplace.total')}</span>
          <strong>{money(total)}</strong>
        </div>
        <TextField id="marketplace-wallet" label={t('marketplace.walletLabel')} type="tel" placeholder="+255..." value={wallet} onChange={onWallet} />
        <button type="button" className="button button-primary button-block" disabled={sending} onClick={onPlaceOrder}>
          {t(sending ? 'marketplace.placingOrder' : 'marketplace.placeOrder')}
        </button>
        <p className="marketplace-hint">{t('marketplace.escrowNote')}</p>
      </div>
    </div>
  );
}
