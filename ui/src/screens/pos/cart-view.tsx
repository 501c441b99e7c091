/**
 * The cart: a table in wide windows, a list in narrow ones. Each line shows the product, the unit
 * price, "-" quantity "+", the line's amount and a remove button.
 */
import { useI18n } from '../../i18n/locale-store';
import { kWideWindowQuery, useMediaQuery } from '../../lib/use-media-query';
import { money } from '../../lib/regional-format';
import { IconButton } from '../../widgets/icon-button';
import type { CartLine } from './cart';
import { brandOf } from './stock-entry-texts';

interface CartViewProps {
  lines: CartLine[];
  onStep: (batchId: string, step: number) => void;
  onRemove: (batchId: string) => void;
}

export function CartView({ lines, onStep, onRemove }: CartViewProps) {
  const { t } = useI18n();
  const wide = useMediaQuery(kWideWindowQuery);

  const product = (line: CartLine) => (
    <>
      <span className="pos-cart-name">{line.entry.product.generic_name}</span>
      <span className="pos-cart-brand">{brandOf(line.entry.product)}</span>
    </>
  );
  const quantity = (line: CartLine) => {
    const name = line.entry.product.generic_name;
    return (
      <span className="pos-quantity">
        <button type="button" className="pos-step" aria-label={`- ${name}`} onClick={() => onStep(line.entry.batch.id, -1)}>
          -
        </button>
        <output className="pos-quantity-value" aria-label={`${t('common.quantity')}: ${name}`}>
          {line.quantity}
        </output>
        <button type="button" className="pos-step" aria-label={`+ ${name}`} onClick={() => onStep(line.entry.batch.id, 1)}>
          +
        </button>
      </span>
    );
  };
  const remove = (line: CartLine) => (
    <IconButton
      icon="delete"
      label={`${t('common.delete')}: ${line.entry.product.generic_name}`}
      onClick={() => onRemove(line.entry.batch.id)}
    />
  );

  if (!wide) {
    return (
      <section className="pos-cart" aria-label={t('pos.cart')}>
        <h2 className="pos-cart-title">{t('pos.cart')}</h2>
        <ul className="pos-cart-list">
          {lines.map((line) => (
            <li key={line.entry.batch.id} className="pos-cart-item">
              <div className="pos-cart-product">{product(line)}</div>
              <div className="pos-cart-item-row">
                <span>{money(line.unitPrice)}</span>
                {quantity(line)}
                <span className="pos-cart-amount">{money(line.unitPrice * line.quantity)}</span>
                {remove(line)}
              </div>
            </li>
          ))}
        </ul>
      </section>
    );
  }

  return (
    <section className="pos-cart" aria-label={t('pos.cart')}>
      <table className="data-table pos-cart-table">
        <thead>
          <tr>
            <th scope="col">{t('pos.cart')}</th>
            <th scope="col">{t('common.price')}</th>
            <th scope="col">{t('common.quantity')}</th>
            <th scope="col">{t('pos.subtotal')}</th>
            <th scope="col" />
          </tr>
        </thead>
        <tbody>
          {lines.map((line) => (
            <tr key={line.entry.batch.id}>
              <td>
                <div className="pos-cart-product">{product(line)}</div>
              </td>
              <td>{money(line.unitPrice)}</td>
              <td>{quantity(line)}</td>
              <td className="pos-cart-amount">{money(line.unitPrice * line.quantity)}</td>
              <td>{remove(line)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}
