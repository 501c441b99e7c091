/**
 * The cloud work behind the onboarding screen, as calls to the core. Each action resolves to the
 * step to show next, or rejects with the operation's message; the screen shows it.
 *
 * - `finishStep`: after every successful linking, "done" when the device's branch has an operator,
 *   else "create-operator" ("create-branch" when no branch is recorded at all), as the core's
 *   `app.readiness` tells.
 * - `runInitialSync(warning)`: a sync cycle, waited for; a failure or a cycle that is not ok is
 *   only logged with `warning`, since it must not stop the onboarding.
 */
import type { Branch } from '../../bridge/core-types';
import type { Call } from '../../bridge/rpc-client';

export type Step =
  | 'welcome'
  | 'register-pharmacy'
  | 'set-pin'
  | 'confirm-email'
  | 'link'
  | 'select-branch'
  | 'create-branch'
  | 'create-operator'
  | 'done';

export async function finishStep(call: Call): Promise<Step> {
  const { branchId, hasOperators } = await call('app.readiness');
  if (branchId === null) return 'create-branch';
  return hasOperators ? 'done' : 'create-operator';
}

export async function runInitialSync(call: Call, warning: string): Promise<void> {
  try {
    const result = await call('sync.run');
    if (!result?.ok) console.warn(warning, result?.message);
  } catch (error) {
    console.warn(warning, error instanceof Error ? error.message : error);
  }
}

/** Claims the branch, waits for a first sync and gives the step that follows. */
export async function claimAndFinish(call: Call, branchId: string, force: boolean, warning: string): Promise<Step> {
  await call(force ? 'onboarding.forceClaimBranch' : 'onboarding.claimBranch', { branchId });
  await runInitialSync(call, warning);
  return finishStep(call);
}

export type SignInOutcome =
  | { kind: 'step'; step: Step }
  | { kind: 'complete' }
  | { kind: 'choose'; branches: Branch[] }
  | { kind: 'name-branch' };

/** Signs in to the cloud and links this device as far as the account's branches allow. */
export async function signInAndLink(call: Call, email: string, password: string, relinking: boolean): Promise<SignInOutcome> {
  await call('cloud.signIn', { email: email.trim(), password });
  const found = await call('onboarding.listBranches');
  if (found.alreadyLinked) {
    if (relinking) return { kind: 'complete' };
    await runInitialSync(call, 'Initial branch sync warning:');
    return { kind: 'step', step: await finishStep(call) };
  }
  if (found.branches.length === 0) return { kind: 'name-branch' };
  if (found.branches.length === 1) {
    return { kind: 'step', step: await claimAndFinish(call, found.branches[0].id, false, 'Initial branch sync warning:') };
  }
  return { kind: 'choose', branches: found.branches };
}

/** Creates a branch with its manager in the cloud, claims it and gives the step that follows. */
export async function createBranchAndFinish(call: Call, name: string, pin: string, manager: string): Promise<Step> {
  const trimmed = name.trim();
  if (trimmed === '') throw new Error('Failed to configure terminal.');
  const branchId = await call('onboarding.createBranch', { name: trimmed, pin, managerName: manager });
  return claimAndFinish(call, branchId, false, 'Initial branch sync warning:');
}

/**
 * The manager for the branch the device just linked to, when that branch has no operator yet: made
 * on the device and queued, then pushed to the cloud by a sync cycle.
 */
export async function createManagerAndFinish(call: Call, pin: string, manager: string): Promise<Step> {
  const { branchId } = await call('app.readiness');
  if (branchId === null) return 'create-branch';
  await call('operators.create', { branchId, name: manager, pin, role: 'admin' });
  await runInitialSync(call, 'Initial branch sync warning:');
  return finishStep(call);
}
