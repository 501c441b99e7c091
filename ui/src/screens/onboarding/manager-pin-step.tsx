/** Step 2 of a new pharmacy: the manager's PIN; while the account is made, its stages. */
import type { FormEvent } from 'react';

import { useI18n } from '../../i18n/locale-store';
import { isFourDigitPin, kManagerPinRule } from '../../lib/pin-text';
import { PinField } from '../../widgets/pin-field';
import { ProgressIcon } from '../../widgets/progress-icon';
import { StepHeader } from './step-parts';

interface ManagerPinStepProps {
  pin: string;
  onPin: (pin: string) => void;
  busy: boolean;
  /** The dictionary key of the stage the registration is at. */
  stageKey: string;
  onBack: () => void;
  onCreate: () => void;
}

export function ManagerPinStep({ pin, onPin, busy, stageKey, onBack, onCreate }: ManagerPinStepProps) {
  const { t } = useI18n();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onCreate();
  };
  return (
    <form onSubmit={submit}>
      <StepHeader title={t('onboarding.managerPin')} count="Step 2 of 2" onBack={onBack} backDisabled={busy} />
      <p className="onboarding-hint">{t('onboarding.managerPinHint')}</p>
      {busy ? (
        <div className="onboarding-progress" role="status">
          <ProgressIcon className="onboarding-progress-icon" />
          <strong>{t('onboarding.creatingAccount')}</strong>
          <span>{t(stageKey)}</span>
        </div>
      ) : (
        <>
          <PinField id="manager-pin" label={t('onboarding.managerPin')} value={pin} onChange={onPin} rule={kManagerPinRule} caption="Enter 4 numerical digits" />
          <button type="submit" className="button button-primary button-block" disabled={!isFourDigitPin(pin)}>
            {t('onboarding.createPharmacyBtn')}
          </button>
        </>
      )}
    </form>
  );
}
