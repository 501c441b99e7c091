/** The manager's PIN for a branch that has no operator yet. */
import type { FormEvent } from 'react';

import { useI18n } from '../../i18n/locale-store';
import { isFourDigitPin, kManagerPinRule } from '../../lib/pin-text';
import { PinField } from '../../widgets/pin-field';
import { BusyLine } from './step-parts';

export function CreateOperatorStep({ pin, onPin, busy, onDone }: { pin: string; onPin: (pin: string) => void; busy: boolean; onDone: () => void }) {
  const { t } = useI18n();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onDone();
  };
  return (
    <form onSubmit={submit}>
      <h1 className="onboarding-title">{t('onboarding.managerPin')}</h1>
      <p className="onboarding-hint">{t('onboarding.managerPinHint')}</p>
      <PinField id="operator-pin" label={t('onboarding.managerPin')} value={pin} onChange={onPin} rule={kManagerPinRule} />
      <button type="submit" className="button button-primary button-block" disabled={busy || !isFourDigitPin(pin)}>
        {busy ? <BusyLine>Configuring...</BusyLine> : t('common.done')}
      </button>
    </form>
  );
}
