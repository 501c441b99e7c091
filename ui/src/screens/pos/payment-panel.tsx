/**
 * The payment column: the error line, the payment method, discount and amount tendered, the totals
 * the core computed, and the button that completes the sale (also F9 or Ctrl+Enter, as its
 * tooltip says).
 */
import type { SaleTotals } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { deductedMoney, money, paymentLabel, regionalNumber } from '../../lib/regional-format';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { LabelledField } from '../../widgets/labelled-field';
import { ProgressIcon } from '../../widgets/progress-icon';

export const kPaymentMethods = ['cash', 'card', 'mobile_money', 'insurance'] as const;

interface PaymentPanelProps {
  error: string | null;
  paymentMethod: string;
  onPaymentMethod: (method: string) => void;
  discount: string;
  onDiscount: (text: string) => void;
  tendered: string;
  onTendered: (text: string) => void;
  totals: SaleTotals | undefined;
  canComplete: boolean;
  processing: boolean;
  onComplete: () => void;
}

export function PaymentPanel(props: PaymentPanelProps) {
  const { t } = useI18n();
  const { totals } = props;
  return (
    <aside className="pos-payment" aria-labelledby="pos-payment-title">
      <h2 id="pos-payment-title" className="pos-payment-title">
        {t('pos.payment')}
      </h2>
      {props.error && <ErrorBox message={props.error} />}
      <fieldset className="pos-methods">
        <legend className="field-label">{t('pos.paymentMethod')}</legend>
        {kPaymentMethods.map((method) => (
          <label key={method} className={method === props.paymentMethod ? 'pos-method pos-method-chosen' : 'pos-method'}>
            <input
              type="radio"
              name="payment-method"
              value={method}
              checked={method === props.paymentMethod}
              onChange={() => props.onPaymentMethod(method)}
            />
            {paymentLabel(method)}
          </label>
        ))}
      </fieldset>
      <AmountField id="pos-discount" label={`${t('pos.discount')} (TZS)`} value={props.discount} onChange={props.onDiscount} />
      <AmountField
        id="pos-tendered"
        label={`${t('pos.amountTendered')} (TZS)`}
        value={props.tendered}
        onChange={props.onTendered}
        placeholder={totals ? regionalNumber(totals.total) : undefined}
      />
      {totals && (
        <dl className="pos-totals">
          <TotalLine label={t('pos.subtotal')} value={money(totals.subtotal)} />
          <TotalLine label={`${t('pos.tax')} (${totals.taxRate}%)`} value={money(totals.tax)} />
          {totals.discount > 0 && <TotalLine label={t('pos.discount')} value={deductedMoney(totals.discount)} />}
          <TotalLine label={t('receipt.total')} value={money(totals.total)} grand />
          {totals.tendered > 0 && <TotalLine label={t('pos.changeDue')} value={money(totals.change)} />}
        </dl>
      )}
      <button
        type="button"
        className="button button-primary button-block pos-complete"
        disabled={!props.canComplete || props.processing}
        title={t('pos.completeShortcut')}
        aria-keyshortcuts="F9 Control+Enter"
        onClick={props.onComplete}
      >
        {props.processing ? <ProgressIcon /> : <Icon name="check_circle" />}
        <span>{t(props.processing ? 'pos.processing' : 'pos.completeSale')}</span>
      </button>
    </aside>
  );
}

interface AmountFieldProps {
  id: string;
  label: string;
  value: string;
  onChange: (text: string) => void;
  placeholder?: string;
}

function AmountField({ id, label, value, onChange, placeholder }: AmountFieldProps) {
  return (
    <LabelledField id={id} label={label}>
      <input
        id={id}
        className="field-input"
        type="number"
        min={0}
        step={0.01}
        inputMode="decimal"
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </LabelledField>
  );
}

function TotalLine({ label, value, grand }: { label: string; value: string; grand?: boolean }) {
  return (
    <div className={grand ? 'pos-total-line pos-total-grand' : 'pos-total-line'}>
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}
