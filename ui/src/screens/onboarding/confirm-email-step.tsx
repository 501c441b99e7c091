/** After a registration that must confirm its e-mail: where to look, then on to sign in. */
import { useI18n } from '../../i18n/locale-store';
import { Icon } from '../../widgets/icon';

export function ConfirmEmailStep({ email, onSignIn }: { email: string; onSignIn: () => void }) {
  const { t } = useI18n();
  return (
    <div className="onboarding-centred">
      <Icon name="mark_email_unread" className="onboarding-big-icon" />
      <h1 className="onboarding-title">{t('onboarding.emailConfirmTitle')}</h1>
      <p className="onboarding-hint">{t('onboarding.emailConfirmBody')}</p>
      <p className="onboarding-email">{email.trim()}</p>
      <p className="onboarding-hint">{t('onboarding.emailConfirmHint')}</p>
      <button type="button" className="button button-primary button-block" onClick={onSignIn}>
        {t('onboarding.tabSignIn')}
      </button>
    </div>
  );
}
