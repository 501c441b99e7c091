/** Naming a new branch for an account that has none. */
import type { FormEvent } from 'react';

import { useI18n } from '../../i18n/locale-store';
import { TextField } from '../../widgets/text-field';
import { canNameBranch } from './onboarding-rules';

export function CreateBranchStep({ name, onName, busy, onContinue }: { name: string; onName: (name: string) => void; busy: boolean; onContinue: () => void }) {
  const { t } = useI18n();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onContinue();
  };
  return (
    <form onSubmit={submit}>
      <h1 className="onboarding-title">{t('onboarding.setupPharmacy')}</h1>
      <p className="onboarding-hint">{t('onboarding.setupPharmacyHint')}</p>
      <TextField id="branch-name" label={t('onboarding.pharmacyName')} value={name} onChange={onName} placeholder="e.g. Ahadi City Pharmacy" required autoFocus />
      <button type="submit" className="button button-primary button-block" disabled={busy || !canNameBranch(name)}>
        {t('onboarding.continue')}
      </button>
    </form>
  );
}
