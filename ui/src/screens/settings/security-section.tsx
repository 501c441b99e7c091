/**
 * Security: the signed-in operator's own PIN change. The core checks the new PIN, its
 * confirmation and the current PIN in that order and answers each failure's text, shown in the
 * error line; after a success the form closes 1500 ms later.
 */
import { useEffect, useRef, useState, type FormEvent } from 'react';

import { call } from '../../bridge/rpc-client';
import { useSession } from '../../frame/session';
import { useI18n } from '../../i18n/locale-store';
import { keptPinText, kSignInPinRule } from '../../lib/pin-text';
import { messageOf } from '../../lib/use-action';
import { LabelledField } from '../../widgets/labelled-field';

const kCloseAfterSuccessMs = 1500;
const kPinFields = [
  ['currentPin', 'settings.currentPin'],
  ['newPin', 'settings.newPin'],
  ['confirmPin', 'settings.confirmPin'],
] as const;
type PinFields = Record<(typeof kPinFields)[number][0], string>;
const kEmpty: PinFields = { currentPin: '', newPin: '', confirmPin: '' };

export function SecuritySection() {
  const { t } = useI18n();
  const { currentOperator } = useSession();
  const [open, setOpen] = useState(false);
  const [pins, setPins] = useState<PinFields>(kEmpty);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const closing = useRef<number | undefined>(undefined);

  useEffect(() => () => window.clearTimeout(closing.current), []);

  const toggle = () => {
    window.clearTimeout(closing.current);
    setOpen((wasOpen) => !wasOpen);
    setPins(kEmpty);
    setError(null);
    setSuccess(null);
  };

  const save = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    setSuccess(null);
    if (!currentOperator) return;
    try {
      await call('operators.changeOwnPin', pins);
    } catch (failure) {
      setError(messageOf(failure, 'Failed to change PIN'));
      return;
    }
    setSuccess('PIN changed successfully');
    setPins(kEmpty);
    closing.current = window.setTimeout(() => {
      setOpen(false);
      setSuccess(null);
    }, kCloseAfterSuccessMs);
  };

  return (
    <section className="settings-card" aria-labelledby="settings-security">
      <h2 id="settings-security">{t('settings.security')}</h2>
      <p className="settings-caption">{t('settings.securityDesc')}</p>
      <button type="button" className="button button-secondary" aria-expanded={open} onClick={toggle}>
        {t(open ? 'settings.cancel' : 'settings.changePin')}
      </button>
      {open && (
        // The core's checks give the messages; the browser's own would hide them.
        <form className="settings-form" noValidate onSubmit={(event) => void save(event)}>
          {kPinFields.map(([name, key]) => (
            <LabelledField key={name} id={`settings-${name}`} label={t(key)}>
              <input
                id={`settings-${name}`}
                className="field-input"
                type="password"
                inputMode="numeric"
                autoComplete="off"
                required
                minLength={4}
                placeholder={t(key)}
                value={pins[name]}
                onChange={(event) => setPins((current) => ({ ...current, [name]: keptPinText(event.target.value, kSignInPinRule) }))}
              />
            </LabelledField>
          ))}
          {error && (
            <p className="settings-line settings-line-error" role="alert">
              {error}
            </p>
          )}
          {success && (
            <p className="settings-line settings-line-success" role="status">
              {success}
            </p>
          )}
          <button type="submit" className="button button-primary">
            {t('settings.savePin')}
          </button>
        </form>
      )}
    </section>
  );
}
