/**
 * The sign-in screen at "/login": pick the role tab, the operator and type the PIN. A device that
 * is not ready for sign-in (`app.readiness`) is sent to onboarding.
 * Drawn without the frame.
 */
import { useEffect, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router-dom';

import { call } from '../../bridge/rpc-client';
import type { Operator } from '../../bridge/core-types';
import { useSession } from '../../frame/session';
import { useI18n } from '../../i18n/locale-store';
import { keptPinText, kSignInPinRule } from '../../lib/pin-text';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { ProgressIcon } from '../../widgets/progress-icon';
import { noProfilesText, type RoleTab } from './no-profiles-text';
import './login.css';

/** The branch's operators, or none when the device must be onboarded first. */
async function readBranchOperators(): Promise<Operator[] | null> {
  const { ready, branchId } = await call('app.readiness');
  if (!ready || branchId === null) return null;
  const operators = await call('operators.list', { branchId });
  return operators.length > 0 ? operators : null;
}

const kTabs: { tab: RoleTab; icon: string; labelKey: string }[] = [
  { tab: 'operator', icon: 'badge', labelKey: 'login.operator' },
  { tab: 'admin', icon: 'admin_panel_settings', labelKey: 'login.admin' },
];

export function LoginScreen() {
  const { t } = useI18n();
  const { signIn } = useSession();
  const navigate = useNavigate();
  const [operators, setOperators] = useState<Operator[]>([]);
  const [tab, setTab] = useState<RoleTab>('operator');
  const [chosenId, setChosenId] = useState('');
  const [pin, setPin] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    let current = true;
    readBranchOperators().then(
      (list) => {
        if (!current) return;
        if (list) setOperators(list);
        else navigate('/onboarding', { replace: true });
      },
      (failure) => console.error('Reading the operators failed:', failure),
    );
    return () => {
      current = false;
    };
  }, [navigate]);

  const chooseTab = (next: RoleTab) => {
    setTab(next);
    setChosenId('');
    setPin('');
    setError('');
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!chosenId) return;
    setBusy(true);
    setError('');
    try {
      const state = await signIn(chosenId, pin);
      if (!state) {
        setError(t('login.invalidPin'));
        setBusy(false);
        return;
      }
      navigate(state.currentOperator?.role === 'admin' ? '/' : '/pos');
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : t('login.failed'));
      setBusy(false);
    }
  };

  const tabOperators = operators.filter((operator) => operator.role === tab);
  const listLabel = t(tab === 'admin' ? 'login.adminAccount' : 'login.operatorAccount');

  return (
    <main className="login-screen">
      <div className="login-column">
        <header className="login-header">
          <img src="/logo.png" alt="Marovi" className="login-logo" />
          <h1 className="login-title">{t('login.title')}</h1>
          <p className="login-subtitle">{t('login.chooseRole')}</p>
        </header>
        <section className="login-card">
          {operators.length === 0 ? (
            <div className="login-loading" role="status">
              <ProgressIcon />
              <span>{t('login.loadingAccounts')}</span>
            </div>
          ) : (
            <>
              <div className="login-tabs" role="group">
                {kTabs.map(({ tab: value, icon, labelKey }) => (
                  <button
                    key={value}
                    type="button"
                    className={value === tab ? 'login-tab login-tab-active' : 'login-tab'}
                    aria-pressed={value === tab}
                    onClick={() => chooseTab(value)}
                  >
                    <Icon name={icon} />
                    <span>{t(labelKey)}</span>
                  </button>
                ))}
              </div>
              {error && <ErrorBox message={error} />}
              {tabOperators.length === 0 ? (
                <div className="login-empty">
                  <Icon name="person_off" className="login-empty-icon" />
                  <p className="login-empty-text">{noProfilesText(t('login.noProfiles'), tab)}</p>
                  <p className="login-empty-hint">{t('login.noProfilesHint')}</p>
                </div>
              ) : (
                <form className="login-form" onSubmit={submit}>
                  <div className="field">
                    <label className="field-label" htmlFor="login-operator">
                      {listLabel}
                    </label>
                    <select
                      id="login-operator"
                      className="field-input"
                      required
                      value={chosenId}
                      onChange={(event) => {
                        setChosenId(event.target.value);
                        setPin('');
                      }}
                    >
                      <option value="">{t('login.selectProfile')}</option>
                      {tabOperators.map((operator) => (
                        <option key={operator.id} value={operator.id}>
                          {operator.name}
                        </option>
                      ))}
                    </select>
                  </div>
                  {chosenId && (
                    <div className="field">
                      <label className="field-label" htmlFor="login-pin">
                        {t('login.enterPinLabel')}
                      </label>
                      <input
                        id="login-pin"
                        className="field-input pin-input"
                        type="password"
                        inputMode="numeric"
                        autoComplete="off"
                        required
                        autoFocus
                        placeholder={t('login.enterPin')}
                        value={pin}
                        onChange={(event) => setPin(keptPinText(event.target.value, kSignInPinRule))}
                      />
                    </div>
                  )}
                  <button type="submit" className="button button-primary button-block" disabled={busy || !chosenId || pin === ''}>
                    {busy ? t('login.signingIn') : t(tab === 'admin' ? 'login.signInAsAdmin' : 'login.signInAsOperator')}
                  </button>
                </form>
              )}
            </>
          )}
        </section>
      </div>
    </main>
  );
}
