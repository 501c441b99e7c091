/** The first step: create a new pharmacy account, or sign in with an existing one. */
import { useI18n } from '../../i18n/locale-store';
import { Icon } from '../../widgets/icon';

export function WelcomeStep({ onCreate, onSignIn }: { onCreate: () => void; onSignIn: () => void }) {
  const { t } = useI18n();
  return (
    <div className="onboarding-welcome">
      <img src="/logo.png" alt="Marovi" className="onboarding-welcome-logo" />
      <h1 className="onboarding-title">{t('onboarding.welcome')}</h1>
      <p className="onboarding-hint">{t('onboarding.welcomeHint')}</p>
      <div className="onboarding-actions">
        <button type="button" className="button button-primary button-block" onClick={onCreate}>
          <Icon name="add_business" />
          <span>{t('onboarding.createAccount')}</span>
        </button>
        <button type="button" className="button button-secondary button-block" onClick={onSignIn}>
          <Icon name="login" />
          <span>{t('onboarding.signInLink')}</span>
        </button>
      </div>
      <p className="onboarding-footer">Offline-First Architecture • Instant Local Checkout</p>
    </div>
  );
}
