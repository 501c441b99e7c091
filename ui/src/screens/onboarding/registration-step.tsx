/** Step 1 of a new pharmacy: its name, the owner, the account's e-mail and password, a phone. */
import type { FormEvent } from 'react';

import { useI18n } from '../../i18n/locale-store';
import { PasswordField } from '../../widgets/password-field';
import { TextField } from '../../widgets/text-field';
import { canContinueRegistration, type Registration } from './onboarding-rules';
import { StepHeader } from './step-parts';

interface RegistrationStepProps {
  fields: Registration;
  onField: (name: keyof Registration, text: string) => void;
  onBack: () => void;
  onContinue: () => void;
}

export function RegistrationStep({ fields, onField, onBack, onContinue }: RegistrationStepProps) {
  const { t } = useI18n();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onContinue();
  };
  return (
    <form onSubmit={submit} noValidate>
      <StepHeader title={t('onboarding.stepPharmacy')} count="Step 1 of 2" onBack={onBack} />
      <p className="onboarding-hint">{t('onboarding.welcomeHint')}</p>
      <TextField
        id="pharmacy-name"
        label={`${t('onboarding.pharmacyName')} *`}
        value={fields.pharmacyName}
        onChange={(text) => onField('pharmacyName', text)}
        placeholder={t('onboarding.pharmacyNameHint')}
        required
        autoFocus
      />
      <TextField
        id="owner-name"
        label={t('onboarding.ownerName')}
        value={fields.ownerName}
        onChange={(text) => onField('ownerName', text)}
        placeholder={t('onboarding.ownerNameHint')}
      />
      <TextField
        id="registration-email"
        label={`${t('onboarding.email')} *`}
        value={fields.email}
        onChange={(text) => onField('email', text)}
        placeholder="amina@ahadipharmacy.co.tz"
        type="email"
        required
      />
      <PasswordField id="registration-password" label={`${t('onboarding.password')} *`} value={fields.password} onChange={(text) => onField('password', text)} />
      <TextField
        id="phone"
        label={t('onboarding.phone')}
        value={fields.phone}
        onChange={(text) => onField('phone', text)}
        placeholder={t('onboarding.phoneHint')}
        type="tel"
      />
      <button type="submit" className="button button-primary button-block" disabled={!canContinueRegistration(fields)}>
        {t('onboarding.continue')}
      </button>
    </form>
  );
}
