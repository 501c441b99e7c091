/**
 * The onboarding screen at "/onboarding": one card, one step at a time. A new pharmacy registers
 * (account, branch and manager in one go), or an existing account signs in and picks, claims or
 * creates a branch; it ends on a confirmation that leads to the staff sign-in. The cloud work is
 * in `onboarding-actions.ts`, the field rules in `onboarding-rules.ts`, and each step draws
 * itself (`*-step.tsx`); this module holds the screen state and goes from step to step.
 */
import { useState, type ReactNode } from 'react';

import type { Branch } from '../../bridge/core-types';
import { coreEvents } from '../../bridge/event-stream';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { useAction } from '../../lib/use-action';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { ConfirmEmailStep } from './confirm-email-step';
import { CreateBranchStep } from './create-branch-step';
import { CreateOperatorStep } from './create-operator-step';
import { DoneStep } from './done-step';
import { LinkStep } from './link-step';
import { ManagerPinStep } from './manager-pin-step';
import { claimAndFinish, createBranchAndFinish, createManagerAndFinish, finishStep, signInAndLink, type Step } from './onboarding-actions';
import { managerName, registrationError, type Credentials, type Registration } from './onboarding-rules';
import { RegistrationStep } from './registration-step';
import { SelectBranchStep } from './select-branch-step';
import { WelcomeStep } from './welcome-step';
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

export function OnboardingScreen({ relinking = false, onComplete }: OnboardingScreenProps) {
  const { t, locale, toggleLocale } = useI18n();
  const { busy, error, setError, run } = useAction();
  const [step, setStep] = useState<Step>('welcome');
  const [registration, setRegistration] = useState<Registration>({ pharmacyName: '', ownerName: '', email: '', password: '', phone: '' });
  const [managerPin, setManagerPin] = useState('');
  const [signIn, setSignIn] = useState<Credentials>({ email: '', password: '' });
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

  const continueRegistration = () => {
    setError(null);
    const problem = registrationError(registration.password);
    if (problem) setError(problem);
    else setStep('set-pin');
  };

  const createPharmacy = () => {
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

  const signInToAccount = () => {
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

  const nameBranch = () => {
    setOperatorPin('');
    setOperatorFor('new-branch');
    setStep('create-operator');
  };

  const createOperator = () => {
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

  let content: ReactNode;
  switch (step) {
    case 'welcome':
      content = <WelcomeStep onCreate={() => setStep('register-pharmacy')} onSignIn={() => setStep('link')} />;
      break;
    case 'register-pharmacy':
      content = (
        <RegistrationStep
          fields={registration}
          onField={(name, text) => setRegistration((fields) => ({ ...fields, [name]: text }))}
          onBack={() => setStep('welcome')}
          onContinue={continueRegistration}
        />
      );
      break;
    case 'set-pin':
      content = (
        <ManagerPinStep
          pin={managerPin}
          onPin={setManagerPin}
          busy={busy}
          stageKey={kStageKeys[stage]}
          onBack={() => setStep('register-pharmacy')}
          onCreate={createPharmacy}
        />
      );
      break;
    case 'confirm-email':
      content = (
        <ConfirmEmailStep
          email={registration.email}
          onSignIn={() => {
            setSignIn((fields) => ({ ...fields, email: registration.email }));
            setStep('link');
          }}
        />
      );
      break;
    case 'link':
      content = (
        <LinkStep
          fields={signIn}
          onFields={setSignIn}
          busy={busy}
          onBack={() => setStep('welcome')}
          onSignIn={signInToAccount}
          onCreateAccount={() => setStep('register-pharmacy')}
        />
      );
      break;
    case 'select-branch':
      content = (
        <SelectBranchStep
          branches={branches}
          heldElsewhere={candidate !== null}
          busy={busy}
          onBack={() => setStep('link')}
          onChoose={chooseBranch}
          onForceClaim={forceClaim}
        />
      );
      break;
    case 'create-branch':
      content = <CreateBranchStep name={branchName} onName={setBranchName} busy={busy} onContinue={nameBranch} />;
      break;
    case 'create-operator':
      content = <CreateOperatorStep pin={operatorPin} onPin={setOperatorPin} busy={busy} onDone={createOperator} />;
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
