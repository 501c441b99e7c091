import { describe, expect, it, vi } from 'vitest';

import type { Call } from '../../../bridge/rpc-client';
import { createBranchAndFinish, createManagerAndFinish, signInAndLink } from '../onboarding-actions';
import { canContinueRegistration, registrationError } from '../onboarding-rules';

/** A core answering from a table; records every call. */
function fakeCall(answers: Record<string, unknown>) {
  const calls: [string, object | undefined][] = [];
  const call = vi.fn(async (method: string, params?: object) => {
    calls.push([method, params]);
    const answer = answers[method];
    if (answer instanceof Error) throw answer;
    return typeof answer === 'function' ? answer(params) : (answer ?? null);
  }) as unknown as Call;
  return { call, methods: () => calls.map(([method]) => method), calls };
}

const linked = { 'app.readiness': { ready: true, branchId: 'b1', hasOperators: true }, 'sync.run': { ok: true } };

describe('field rules', () => {
  it('asks for 6 password characters and the required fields', () => {
    expect(registrationError('12345')).toBe('Password must be at least 6 characters.');
    expect(registrationError('123456')).toBeNull();
    expect(canContinueRegistration({ pharmacyName: ' ', email: 'a@b.c', password: 'x' })).toBe(false);
    expect(canContinueRegistration({ pharmacyName: 'A', email: 'a@b.c', password: '' })).toBe(false);
    expect(canContinueRegistration({ pharmacyName: 'A', email: 'a@b.c', password: 'x' })).toBe(true);
  });
});

describe('signing in', () => {
  it('claims the only branch, syncs and finishes', async () => {
    const core = fakeCall({ ...linked, 'onboarding.listBranches': { alreadyLinked: false, branches: [{ id: 'b1', name: 'A' }] } });
    expect(await signInAndLink(core.call, ' a@b.c ', 'pw', false)).toEqual({ kind: 'step', step: 'done' });
    expect(core.methods()).toEqual(['cloud.signIn', 'onboarding.listBranches', 'onboarding.claimBranch', 'sync.run', 'app.readiness']);
    expect(core.calls[0][1]).toEqual({ email: 'a@b.c', password: 'pw' });
  });

  it('completes at once when relinking an account whose branch exists', async () => {
    const core = fakeCall({ ...linked, 'onboarding.listBranches': { alreadyLinked: true, branches: [] } });
    expect(await signInAndLink(core.call, 'a@b.c', 'pw', true)).toEqual({ kind: 'complete' });
    expect(core.methods()).not.toContain('sync.run');
  });

  it('offers several branches and asks a name when there is none', async () => {
    const two = [
      { id: 'b1', name: 'A' },
      { id: 'b2', name: 'B' },
    ];
    let core = fakeCall({ 'onboarding.listBranches': { alreadyLinked: false, branches: two } });
    expect(await signInAndLink(core.call, 'a@b.c', 'pw', false)).toEqual({ kind: 'choose', branches: two });
    core = fakeCall({ 'onboarding.listBranches': { alreadyLinked: false, branches: [] } });
    expect(await signInAndLink(core.call, 'a@b.c', 'pw', false)).toEqual({ kind: 'name-branch' });
  });

  it('keeps going when the first sync fails, and stops on a failed claim', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const branches = { alreadyLinked: false, branches: [{ id: 'b1', name: 'A' }] };
    let core = fakeCall({ ...linked, 'onboarding.listBranches': branches, 'sync.run': new Error('offline') });
    expect(await signInAndLink(core.call, 'a@b.c', 'pw', false)).toEqual({ kind: 'step', step: 'done' });
    expect(warn).toHaveBeenCalledWith('Initial branch sync warning:', 'offline');
    const held = new Error('This branch already has an activated POS device on another machine');
    core = fakeCall({ ...linked, 'onboarding.listBranches': branches, 'onboarding.claimBranch': held });
    await expect(signInAndLink(core.call, 'a@b.c', 'pw', false)).rejects.toBe(held);
    warn.mockRestore();
  });
});

describe('creating the manager', () => {
  it('creates a named branch with its manager and claims it', async () => {
    const core = fakeCall({ ...linked, 'onboarding.createBranch': 'new-b' });
    expect(await createBranchAndFinish(core.call, '  Ahadi City ', '1234', 'Manager')).toBe('done');
    expect(core.calls[0]).toEqual(['onboarding.createBranch', { name: 'Ahadi City', pin: '1234', managerName: 'Manager' }]);
    expect(core.calls[1]).toEqual(['onboarding.claimBranch', { branchId: 'new-b' }]);
  });

  it('never creates a branch with an empty name', async () => {
    const core = fakeCall(linked);
    await expect(createBranchAndFinish(core.call, '  ', '1234', 'Manager')).rejects.toThrow();
    expect(core.methods()).toEqual([]);
  });

  it('adds the manager to the linked branch that has no operator', async () => {
    const core = fakeCall(linked);
    expect(await createManagerAndFinish(core.call, '4321', 'Amina')).toBe('done');
    expect(core.calls[1]).toEqual(['operators.create', { branchId: 'b1', name: 'Amina', pin: '4321', role: 'admin' }]);
    expect(core.methods()).toContain('sync.run');
  });
});
