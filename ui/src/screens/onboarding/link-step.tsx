/** Signing in with an existing account to link this device. */
import type { FormEvent } from 'react';

import { useI18n } from '../../i18n/locale-store';
import { PasswordField } from '../../widgets/password-field';
import { TextField } from '../../widgets/text-field';
import { canSignIn, type Credentials } from './onboarding-rules';
import { BusyLine, StepHeader } from './step-parts';

interface LinkStepProps {
  fields: Credentials;
  onFields: (fields: Credentials) => void;
  busy: boolean;
  onBack: () => void;
  onSignIn: () => void;
  onCreateAccount: () => void;
}

export function LinkStep({ fields, onFields, busy, onBack, onSignIn, onCreateAccount }: LinkStepProps) {
  const { t } = useI18n();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSignIn();
  };
  return (
    <form onSubmit={submit}>
      <StepHeader title={t('onboarding.linkAdmin')} onBack={onBack} backDisabled={busy} />
      <p className="onboarding-hint">{t('onboarding.linkHint')}</p>
      <TextField
        id="signin-email"
        label={t('onboarding.email')}
        value={fields.email}
        onChange={(email) => onFields({ ...fields, email })}
        placeholder="amina@ahadipharmacy.co.tz"
        type="email"
        required
        autoFocus
      />
      <PasswordField id="signin-password" label={t('onboarding.password')} value={fields.password} onChange={(password) => onFields({ ...fields, password })} />
      <button type="submit" className="button button-primary button-block" disabled={busy || !canSignIn(fields)}>
        {busy ? <BusyLine>Signing In...</BusyLine> : t('onboarding.tabSignIn')}
      </button>
      <p className="onboarding-switch">
        <button type="button" className="button-link" onClick={onCreateAccount}>
          {t('onboarding.createAccount')}
        </button>
      </p>
    </form>
  );
}
