/**
 * Choosing one of the account's branches; when the chosen one is held by another device, the
 * warning with the button that claims it anyway.
 */
import type { Branch } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { Icon } from '../../widgets/icon';
import { BusyLine, StepHeader } from './step-parts';

interface SelectBranchStepProps {
  branches: Branch[];
  heldElsewhere: boolean;
  busy: boolean;
  onBack: () => void;
  onChoose: (branch: Branch) => void;
  onForceClaim: () => void;
}

export function SelectBranchStep({ branches, heldElsewhere, busy, onBack, onChoose, onForceClaim }: SelectBranchStepProps) {
  const { t } = useI18n();
  return (
    <div>
      <StepHeader title={t('onboarding.selectBranch')} onBack={onBack} backDisabled={busy} />
      <p className="onboarding-hint">{t('onboarding.selectBranchHint')}</p>
      {heldElsewhere && (
        <div className="onboarding-warning" role="alert">
          <Icon name="warning" />
          <div>
            <strong>{t('onboarding.branchActivated')}</strong>
            <p>{t('onboarding.branchActivatedHint')}</p>
            <button type="button" className="button button-danger" disabled={busy} onClick={onForceClaim}>
              {busy ? <BusyLine>{t('onboarding.claiming')}</BusyLine> : t('onboarding.forceClaim')}
            </button>
          </div>
        </div>
      )}
      <ul className="onboarding-branches">
        {branches.map((branch) => (
          <li key={branch.id}>
            <button type="button" className="onboarding-branch" disabled={busy} onClick={() => onChoose(branch)}>
              <Icon name="storefront" />
              <span className="onboarding-branch-text">
                <span className="onboarding-branch-name">{branch.name}</span>
                {branch.address && <span className="onboarding-branch-address">{branch.address}</span>}
              </span>
              <Icon name="chevron_right" />
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
