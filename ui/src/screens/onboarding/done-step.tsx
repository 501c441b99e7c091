/** The last step: the linked branch (read from the settings) and the way on to the staff sign-in. */
import { useEffect } from 'react';

import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { useCoreQuery } from '../../lib/use-core-query';
import { Icon } from '../../widgets/icon';

export function DoneStep({ fallbackName, onProceed }: { fallbackName: string; onProceed: () => void }) {
  const { t } = useI18n();
  const { data: settings, error } = useCoreQuery(() => call('settings.getMany', { keys: ['centre_name', 'centre_address'] }));
  useEffect(() => {
    if (error) console.error('Reading the branch failed:', error);
  }, [error]);
  const name = settings ? (typeof settings.centre_name === 'string' ? settings.centre_name : 'Unknown pharmacy') : fallbackName;
  const address = typeof settings?.centre_address === 'string' ? settings.centre_address : '';

  return (
    <div className="onboarding-centred">
      <Icon name="check_circle" className="onboarding-big-icon onboarding-done-icon" />
      <h1 className="onboarding-title">{t('onboarding.allSet')}</h1>
      <p className="onboarding-hint">{t('onboarding.allSetHint')}</p>
      <div className="onboarding-branch-card">
        <span className="onboarding-branch-label">{t('onboarding.branch')}</span>
        <strong className="onboarding-branch-name">{name}</strong>
        {address && <span className="onboarding-branch-address">{address}</span>}
      </div>
      <button type="button" className="button button-primary button-block" onClick={onProceed}>
        {t('onboarding.goToSignIn')}
        <Icon name="arrow_forward" />
      </button>
    </div>
  );
}
