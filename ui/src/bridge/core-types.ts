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

/** The sync engine's live state (`sync.current`). */
export interface SyncStatus {
  lastSyncAt: string | null;
  isSyncing: boolean;
  pending: number;
}

/** The sync status record (`sync.status`): the cloud link check, the queued changes, the last sync. */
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

/** A row of `products`. */
export interface Product {
  id: string;
  generic_name: string;
  brand_name: string | null;
  category: string | null;
  formulation: string | null;
  requires_prescription: number | null;
  barcode: string | null;
  updated_at: string | null;
  default_expiry: string | null;
  default_cost_price: number | null;
  default_sale_price: number | null;
  low_stock_threshold: number | null;
  notify_threshold: number | null;
}

/** A row of `batches`. */
export interface Batch {
  id: string;
  branch_id: string | null;
  product_id: string;
  batch_number: string | null;
  quantity: number;
  cost_price: number | null;
  sale_price: number;
  expiry_date: string | null;
  sync_version: number | null;
  updated_at: string | null;
}

/** The branch's stock as the inventory reads it. */
export interface BranchStock {
  branchId: string | null;
  products: (Product & { stock_total: number; is_low_stock: boolean })[];
  batches: (Batch & { days_to_expiry: number | null })[];
  catalogue: Product[];
}

/** A batch the counter may offer: in stock, and marked when it is past its expiry date. */
export interface SaleableBatch extends Batch {
  expired: boolean;
}

/** What the counter loads: every product, the saleable batches, the tax rate in per cent. */
export interface CounterStock {
  products: Product[];
  batches: SaleableBatch[];
  taxRate: number;
}

/** A saleable batch with its product. */
export interface StockEntry {
  product: Product;
  batch: SaleableBatch;
}

/** A cart line as the core prices it: the batch and how many units. */
export interface SaleLine {
  batchId: string;
  quantity: number;
}

/** An amount field of the counter: a number or the field's text, empty reading as 0. */
export type SaleAmount = number | string;

/** The totals of a cart, as the counter shows them and a sale stores them. */
export interface SaleTotals {
  taxRate: number;
  subtotal: number;
  tax: number;
  discount: number;
  total: number;
  tendered: number;
  change: number;
  /** What the sale stores: the tendered amount, or the total when nothing was tendered. */
  tender: number;
}

/** A recorded sale, as the sale-completed dialog shows it. */
export interface CompletedSale extends SaleTotals {
  saleId: string;
  receiptNumber: string;
  createdAt: string;
  paymentMethod: string;
}

/** A row of `shifts` with the opener's name ("Unknown" when the operator is gone). */
export interface Shift {
  id: string;
  branch_id: string | null;
  operator_id: string | null;
  opened_at: string;
  closed_at: string | null;
  expected_cash: number;
  counted_cash: number | null;
  synced: number;
  operator_name: string;
}

/** A notification of the pharmacy account, as stored on the device (flags as 1/0). */
export interface AppNotification {
  id: string;
  kind: string | null;
  title: string | null;
  body: string | null;
  route: string | null;
  action: string | null;
  admin_only: number;
  read: number;
  created_at: string | null;
}

/** The export document and the name of its file. */
export interface ExportFile {
  fileName: string;
  mimeType: string;
  text: string;
}
