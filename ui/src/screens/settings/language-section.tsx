/** Language: English or Kiswahili; the current one is pressed, and a choice applies at once. */
import type { Locale } from '../../i18n/dictionary';
import { useI18n } from '../../i18n/locale-store';

const kChoices: [Locale, string][] = [
  ['en', 'settings.english'],
  ['sw', 'settings.swahili'],
];

export function LanguageSection() {
  const { t, locale, setLocale } = useI18n();
  return (
    <section className="settings-card" aria-labelledby="settings-language">
      <h2 id="settings-language">{t('settings.language')}</h2>
      <p className="settings-caption">{t('settings.languageDesc')}</p>
      <div className="settings-buttons">
        {kChoices.map(([choice, key]) => (
          <button
            key={choice}
            type="button"
            className={choice === locale ? 'button button-primary' : 'button button-secondary'}
            aria-pressed={choice === locale}
            onClick={() => setLocale(choice)}
          >
            {t(key)}
          </button>
        ))}
      </div>
    </section>
  );
}
