/**
 * The onboarding screen at "/onboarding": one card, one step at a time. A new pharmacy registers
 * (account, branch and manager in one go), or an existing account signs in and picks, claims or
 * creates a branch; it ends on a confirmation that leads to the staff sign-in. The cloud work is
 * in `onboarding-actions.ts`; this module holds the screen state and draws the steps.
 */
import { useEffect, useState, type FormEvent, type ReactNode } from 'react';

import type { Branch } from '../../bridge/core-types';
import { coreEvents } from '../../bridge/event-stream';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { IconButton } from '../../widgets/icon-button';
import { ProgressIcon } from '../../widgets/progress-icon';
import {
  claimAndFinish,
  createBranchAndFinish,
  createManagerAndFinish,
  finishStep,
  signInAndLink,
  type Step,
} from './onboarding-actions';
import { isFourDigitPin, keptPinText, kManagerPinRule } from '../../lib/pin-text';
import { canContinueRegistration, managerName, registrationError } from './onboarding-rules';
import './onboarding.css';

type Stage = 'account' | 'branch' | 'operator' | 'sync';
const kStageKeys: Record<Stage, string> = {
  account: 'onboarding.statusAccount',
  branch: 'onboarding.statusBranch',
  operator: 'onboarding.statusOperator',
  sync: 'onboarding.statusSync',
};
const kAlreadyActivated = 'already has an activated POS device';

interface OnboardingScreenProps {
  relinking?: boolean;
  onComplete?: () => void;
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export function OnboardingScreen({ relinking = false, onComplete }: OnboardingScreenProps) {
  const { t, locale, toggleLocale } = useI18n();
  const [step, setStep] = useState<Step>('welcome');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [registration, setRegistration] = useState({ pharmacyName: '', ownerName: '', email: '', password: '', phone: '' });
  const [showRegistrationPassword, setShowRegistrationPassword] = useState(false);
  const [managerPin, setManagerPin] = useState('');
  const [signIn, setSignIn] = useState({ email: '', password: '' });
  const [showSignInPassword, setShowSignInPassword] = useState(false);
  const [stage, setStage] = useState<Stage>('account');
  const [branches, setBranches] = useState<Branch[]>([]);
  const [candidate, setCandidate] = useState<string | null>(null);
  const [branchName, setBranchName] = useState('');
  const [operatorPin, setOperatorPin] = useState('');
  // "create-operator" follows either the naming of a new branch or a linked branch without staff.
  const [operatorFor, setOperatorFor] = useState<'new-branch' | 'linked-branch'>('new-branch');

  const complete = onComplete ?? (() => window.location.assign('/login'));
  const goTo = (next: Step) => {
    if (next === 'create-operator') setOperatorFor('linked-branch');
    setStep(next);
  };

  /** Runs an action as the screen's one busy operation; a failure shows its message. */
  const run = async (action: () => Promise<void>, fallback: string, onFailure?: (message: string) => void) => {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch (failure) {
      const message = messageOf(failure, fallback);
      setError(message);
      onFailure?.(message);
    } finally {
      setBusy(false);
    }
  };

  const continueRegistration = (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    const problem = registrationError(registration.password);
    if (problem) setError(problem);
    else setStep('set-pin');
  };

  const createPharmacy = (event: FormEvent) => {
    event.preventDefault();
    setStage('account');
    const stopStages = coreEvents.subscribe('onboardingStage', (payload) => {
      const next = (payload as { stage?: Stage } | null)?.stage;
      if (next && next in kStageKeys) setStage(next);
    });
    void run(
      async () => {
        const result = await call('onboarding.register', {
          pharmacyName: registration.pharmacyName.trim(),
          fullName: managerName(registration.ownerName),
          email: registration.email.trim(),
          password: registration.password,
          phone: registration.phone.trim() || null,
          pin: managerPin,
        });
        if (result.requiresEmailConfirmation) return setStep('confirm-email');
        if (!result.success) throw new Error(result.error || 'Failed to setup pharmacy terminal.');
        goTo(await finishStep(call));
      },
      'Failed to register pharmacy terminal.',
      () => setStep('register-pharmacy'),
    ).finally(stopStages);
  };

  const signInToAccount = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      const outcome = await signInAndLink(call, signIn.email, signIn.password, relinking);
      if (outcome.kind === 'complete') complete();
      else if (outcome.kind === 'step') goTo(outcome.step);
      else if (outcome.kind === 'choose') {
        setBranches(outcome.branches);
        setCandidate(null);
        setStep('select-branch');
      } else {
        setBranchName(registration.pharmacyName);
        setStep('create-branch');
      }
    }, 'Invalid email or password.');
  };

  const chooseBranch = (branch: Branch) => {
    setCandidate(null);
    void run(
      async () => goTo(await claimAndFinish(call, branch.id, false, 'Sync post-select warning:')),
      'Failed to link this branch',
      (message) => message.includes(kAlreadyActivated) && setCandidate(branch.id),
    );
  };

  const forceClaim = () => {
    if (!candidate) return;
    void run(
      async () => goTo(await claimAndFinish(call, candidate, true, 'Sync post-select warning:')),
      'Failed to force-claim this branch',
    ).finally(() => setCandidate(null));
  };

  const nameBranch = (event: FormEvent) => {
    event.preventDefault();
    setOperatorPin('');
    setOperatorFor('new-branch');
    setStep('create-operator');
  };

  const createOperator = (event: FormEvent) => {
    event.preventDefault();
    const manager = managerName(registration.ownerName);
    if (operatorFor === 'linked-branch') {
      void run(async () => goTo(await createManagerAndFinish(call, operatorPin, manager)), 'Failed to configure terminal.');
      return;
    }
    void run(
      async () => goTo(await createBranchAndFinish(call, branchName, operatorPin, manager)),
      'Failed to configure terminal.',
      () => setStep('create-branch'),
    );
  };

  const backButton = (to: Step, disabled = false) => (
    <IconButton icon="arrow_back" label="Back" className="onboarding-back" disabled={disabled} onClick={() => setStep(to)} />
  );

  const pinField = (id: string, label: string, value: string, onChange: (pin: string) => void, caption?: string) => (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        className="field-input pin-input"
        type="password"
        inputMode="numeric"
        autoComplete="off"
        placeholder="••••"
        autoFocus
        value={value}
        onChange={(event) => onChange(keptPinText(event.target.value, kManagerPinRule))}
      />
      {caption && <span className="field-caption">{caption}</span>}
    </div>
  );

  const passwordField = (id: string, label: string, value: string, onChange: (text: string) => void, shown: boolean, toggle: () => void) => (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <div className="field-with-toggle">
        <input
          id={id}
          className="field-input"
          type={shown ? 'text' : 'password'}
          autoComplete="current-password"
          placeholder="Min. 6 characters"
          required
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
        <IconButton icon={shown ? 'visibility_off' : 'visibility'} label={shown ? 'Hide password' : 'Show password'} onClick={toggle} />
      </div>
    </div>
  );

  const textField = (
    id: string,
    label: string,
    value: string,
    onChange: (text: string) => void,
    options: { placeholder?: string; type?: string; required?: boolean; autoFocus?: boolean } = {},
  ) => (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        className="field-input"
        type={options.type ?? 'text'}
        placeholder={options.placeholder}
        required={options.required}
        autoFocus={options.autoFocus}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );

  const setRegistrationField = (name: keyof typeof registration) => (text: string) =>
    setRegistration((fields) => ({ ...fields, [name]: text }));

  const busyLine = (text: string) => (
    <>
      <ProgressIcon />
      <span>{text}</span>
    </>
  );

  let content: ReactNode;
  switch (step) {
    case 'welcome':
      content = (
        <div className="onboarding-welcome">
          <img src="/logo.png" alt="Marovi" className="onboarding-welcome-logo" />
          <h1 className="onboarding-title">{t('onboarding.welcome')}</h1>
          <p className="onboarding-hint">{t('onboarding.welcomeHint')}</p>
          <div className="onboarding-actions">
            <button type="button" className="button button-primary button-block" onClick={() => setStep('register-pharmacy')}>
              <Icon name="add_business" />
              <span>{t('onboarding.createAccount')}</span>
            </button>
            <button type="button" className="button button-secondary button-block" onClick={() => setStep('link')}>
              <Icon name="login" />
              <span>{t('onboarding.signInLink')}</span>
            </button>
          </div>
          <p className="onboarding-footer">Offline-First Architecture • Instant Local Checkout</p>
        </div>
      );
      break;
    case 'register-pharmacy':
      content = (
        <form onSubmit={continueRegistration} noValidate>
          <div className="onboarding-step-header">
            {backButton('welcome')}
            <div>
              <h1 className="onboarding-title">{t('onboarding.stepPharmacy')}</h1>
              <span className="onboarding-step-count">Step 1 of 2</span>
            </div>
          </div>
          <p className="onboarding-hint">{t('onboarding.welcomeHint')}</p>
          {textField('pharmacy-name', `${t('onboarding.pharmacyName')} *`, registration.pharmacyName, setRegistrationField('pharmacyName'), {
            placeholder: t('onboarding.pharmacyNameHint'),
            required: true,
            autoFocus: true,
          })}
          {textField('owner-name', t('onboarding.ownerName'), registration.ownerName, setRegistrationField('ownerName'), {
            placeholder: t('onboarding.ownerNameHint'),
          })}
          {textField('registration-email', `${t('onboarding.email')} *`, registration.email, setRegistrationField('email'), {
            placeholder: 'amina@ahadipharmacy.co.tz',
            type: 'email',
            required: true,
          })}
          {passwordField(
            'registration-password',
            `${t('onboarding.password')} *`,
            registration.password,
            setRegistrationField('password'),
            showRegistrationPassword,
            () => setShowRegistrationPassword((shown) => !shown),
          )}
          {textField('phone', t('onboarding.phone'), registration.phone, setRegistrationField('phone'), {
            placeholder: t('onboarding.phoneHint'),
            type: 'tel',
          })}
          <button type="submit" className="button button-primary button-block" disabled={!canContinueRegistration(registration)}>
            {t('onboarding.continue')}
          </button>
        </form>
      );
      break;
    case 'set-pin':
      content = (
        <form onSubmit={createPharmacy}>
          <div className="onboarding-step-header">
            {backButton('register-pharmacy', busy)}
            <div>
              <h1 className="onboarding-title">{t('onboarding.managerPin')}</h1>
              <span className="onboarding-step-count">Step 2 of 2</span>
            </div>
          </div>
          <p className="onboarding-hint">{t('onboarding.managerPinHint')}</p>
          {busy ? (
            <div className="onboarding-progress" role="status">
              <ProgressIcon className="onboarding-progress-icon" />
              <strong>{t('onboarding.creatingAccount')}</strong>
              <span>{t(kStageKeys[stage])}</span>
            </div>
          ) : (
            <>
              {pinField('manager-pin', t('onboarding.managerPin'), managerPin, setManagerPin, 'Enter 4 numerical digits')}
              <button type="submit" className="button button-primary button-block" disabled={!isFourDigitPin(managerPin) || busy}>
                {t('onboarding.createPharmacyBtn')}
              </button>
            </>
          )}
        </form>
      );
      break;
    case 'confirm-email':
      content = (
        <div className="onboarding-centred">
          <Icon name="mark_email_unread" className="onboarding-big-icon" />
          <h1 className="onboarding-title">{t('onboarding.emailConfirmTitle')}</h1>
          <p className="onboarding-hint">{t('onboarding.emailConfirmBody')}</p>
          <p className="onboarding-email">{registration.email.trim()}</p>
          <p className="onboarding-hint">{t('onboarding.emailConfirmHint')}</p>
          <button
            type="button"
            className="button button-primary button-block"
            onClick={() => {
              setSignIn((fields) => ({ ...fields, email: registration.email }));
              setStep('link');
            }}
          >
            {t('onboarding.tabSignIn')}
          </button>
        </div>
      );
      break;
    case 'link':
      content = (
        <form onSubmit={signInToAccount}>
          <div className="onboarding-step-header">
            {backButton('welcome', busy)}
            <h1 className="onboarding-title">{t('onboarding.linkAdmin')}</h1>
          </div>
          <p className="onboarding-hint">{t('onboarding.linkHint')}</p>
          {textField('signin-email', t('onboarding.email'), signIn.email, (email) => setSignIn((f) => ({ ...f, email })), {
            placeholder: 'amina@ahadipharmacy.co.tz',
            type: 'email',
            required: true,
            autoFocus: true,
          })}
          {passwordField(
            'signin-password',
            t('onboarding.password'),
            signIn.password,
            (password) => setSignIn((f) => ({ ...f, password })),
            showSignInPassword,
            () => setShowSignInPassword((shown) => !shown),
          )}
          <button type="submit" className="button button-primary button-block" disabled={busy || signIn.email.trim() === '' || signIn.password === ''}>
            {busy ? busyLine('Signing In...') : t('onboarding.tabSignIn')}
          </button>
          <p className="onboarding-switch">
            <button type="button" className="button-link" onClick={() => setStep('register-pharmacy')}>
              {t('onboarding.createAccount')}
            </button>
          </p>
        </form>
      );
      break;
    case 'select-branch':
      content = (
        <div>
          <div className="onboarding-step-header">
            {backButton('link', busy)}
            <h1 className="onboarding-title">{t('onboarding.selectBranch')}</h1>
          </div>
          <p className="onboarding-hint">{t('onboarding.selectBranchHint')}</p>
          {candidate && (
            <div className="onboarding-warning" role="alert">
              <Icon name="warning" />
              <div>
                <strong>{t('onboarding.branchActivated')}</strong>
                <p>{t('onboarding.branchActivatedHint')}</p>
                <button type="button" className="button button-danger" disabled={busy} onClick={forceClaim}>
                  {busy ? busyLine(t('onboarding.claiming')) : t('onboarding.forceClaim')}
                </button>
              </div>
            </div>
          )}
          <ul className="onboarding-branches">
            {branches.map((branch) => (
              <li key={branch.id}>
                <button type="button" className="onboarding-branch" disabled={busy} onClick={() => chooseBranch(branch)}>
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
      break;
    case 'create-branch':
      content = (
        <form onSubmit={nameBranch}>
          <h1 className="onboarding-title">{t('onboarding.setupPharmacy')}</h1>
          <p className="onboarding-hint">{t('onboarding.setupPharmacyHint')}</p>
          {textField('branch-name', t('onboarding.pharmacyName'), branchName, setBranchName, {
            placeholder: 'e.g. Ahadi City Pharmacy',
            required: true,
            autoFocus: true,
          })}
          <button type="submit" className="button button-primary button-block" disabled={busy || branchName.trim() === ''}>
            {t('onboarding.continue')}
          </button>
        </form>
      );
      break;
    case 'create-operator':
      content = (
        <form onSubmit={createOperator}>
          <h1 className="onboarding-title">{t('onboarding.managerPin')}</h1>
          <p className="onboarding-hint">{t('onboarding.managerPinHint')}</p>
          {pinField('operator-pin', t('onboarding.managerPin'), operatorPin, setOperatorPin)}
          <button type="submit" className="button button-primary button-block" disabled={busy || !isFourDigitPin(operatorPin)}>
            {busy ? busyLine('Configuring...') : t('common.done')}
          </button>
        </form>
      );
      break;
    case 'done':
      content = <DoneStep fallbackName={registration.pharmacyName} onProceed={complete} />;
      break;
  }

  return (
    <main className="onboarding-screen">
      <div className="onboarding-background" aria-hidden="true" />
      <img src="/logo.png" alt="" className="onboarding-watermark" aria-hidden="true" />
      <header className="onboarding-header">
        <div className="onboarding-brand">
          <img src="/logo.png" alt="Marovi" className="onboarding-header-logo" />
          <span>Marovi POS</span>
        </div>
        <button
          type="button"
          className="onboarding-language"
          title={locale === 'en' ? 'Badilisha kwenda Kiswahili' : 'Switch to English'}
          onClick={toggleLocale}
        >
          <Icon name="language" />
          <span>{locale === 'en' ? 'Kiswahili' : 'English'}</span>
        </button>
      </header>
      <section className="onboarding-card">
        {error && <ErrorBox message={error} onClose={() => setError(null)} closeLabel={t('common.close')} />}
        {content}
      </section>
    </main>
  );
}

function DoneStep({ fallbackName, onProceed }: { fallbackName: string; onProceed: () => void }) {
  const { t } = useI18n();
  const [branch, setBranch] = useState({ name: fallbackName, address: '' });

  useEffect(() => {
    let current = true;
    call('settings.getMany', { keys: ['centre_name', 'centre_address'] }).then(
      (settings) => {
        if (!current) return;
        const name = typeof settings.centre_name === 'string' ? settings.centre_name : 'Unknown pharmacy';
        const address = typeof settings.centre_address === 'string' ? settings.centre_address : '';
        setBranch({ name, address });
      },
      (error) => console.error('Reading the branch failed:', error),
    );
    return () => {
      current = false;
    };
  }, []);

  return (
    <div className="onboarding-centred">
      <Icon name="check_circle" className="onboarding-big-icon onboarding-done-icon" />
      <h1 className="onboarding-title">{t('onboarding.allSet')}</h1>
      <p className="onboarding-hint">{t('onboarding.allSetHint')}</p>
      <div className="onboarding-branch-card">
        <span className="onboarding-branch-label">{t('onboarding.branch')}</span>
        <strong className="onboarding-branch-name">{branch.name}</strong>
        {branch.address && <span className="onboarding-branch-address">{branch.address}</span>}
      </div>
      <button type="button" className="button button-primary button-block" onClick={onProceed}>
        {t('onboarding.goToSignIn')}
        <Icon name="arrow_forward" />
      </button>
    </div>
  );
}
