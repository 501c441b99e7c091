/**
 * The records the core hands to the page, as the screens read them. Shared by every screen, so
 * they live with the bridge that carries them.
 */

/** An operator as the core shows it: never its PIN hash. */
export interface Operator {
  id: string;
  branch_id: string | null;
  name: string;
  role: string | null;
  created_at: string | null;
}

/** The operator session of the core (its `AuthStore`). */
export interface SessionState {
  currentOperator: Operator | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  isAdmin: boolean;
  permissions: Record<string, boolean>;
}

/** Whether the device may go to sign-in: store name set, branch linked, an operator of it. */
export interface Readiness {
  ready: boolean;
  branchId: string | null;
  hasOperators: boolean;
}

export interface Branch {
  id: string;
  name: string;
  address?: string | null;
}

export interface LinkableBranches {
  alreadyLinked: boolean;
  branches: Branch[];
}

export interface RegisterResult {
  success: boolean;
  error?: string;
  requiresEmailConfirmation?: boolean;
  branchId?: string;
  branchName?: string;
}

/** The outcome of one sync cycle. */
export interface SyncResult {
  ok: boolean;
  message?: string;
  pulled?: number;
  pushed?: number;
}

/** The stored sync status. */
export interface SyncStatus {
  lastSyncAt: string | null;
  isSyncing: boolean;
  pending: number;
}

/** The sync status as the frame shows it now. */
export interface SyncSnapshot {
  linked: boolean;
  pendingCount: number;
  lastSyncedAt: string | null;
  isSyncing: boolean;
}

export interface CoreEvent {
  seq: number;
  type: string;
  payload: unknown;
}

/** One answer of the event long-poll: the events after the asked number, and the last number. */
export interface EventBatch {
  events: CoreEvent[];
  last: number;
  missed: boolean;
}

/** A code the core's decoder found in a camera frame: its text as decoded and its format name. */
export interface DecodedBarcode {
  text: string;
  format: string;
}
