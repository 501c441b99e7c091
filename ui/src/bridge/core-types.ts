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

/** A named amount of a report list (payment methods, expense categories). */
export interface NamedValue {
  name: string;
  value: number;
}

/** A row of `expenses`. */
export interface ExpenseRow {
  id: string;
  branch_id: string | null;
  category: string;
  description: string | null;
  amount: number;
  expense_date: string;
  created_at: string | null;
}

/** One batch of the report's stock details. */
export interface StockDetail {
  id: string;
  productName: string;
  brandName: string;
  category: string;
  batchNumber: string;
  quantity: number;
  costPrice: number;
  salePrice: number;
  totalCostValue: number;
  expiryDate: string | null;
}

/** The report record of a period, computed by the core. */
export interface Report {
  sales: {
    totalRevenue: number;
    totalSales: number;
    avgTransaction: number;
    totalTax: number;
    totalDiscount: number;
    byPaymentMethod: NamedValue[];
    chartData: { label: string; revenue: number; sales: number }[];
  };
  finance: {
    revenue: number;
    cogs: number;
    grossProfit: number;
    expenses: number;
    expensesByCategory: NamedValue[];
    expenseRows: ExpenseRow[];
    netProfit: number;
    margin: number;
  };
  inventory: {
    totalProducts: number;
    totalBatches: number;
    totalStockValue: number;
    lowStockItems: { name: string; stock: number }[];
    outOfStock: number;
    stockDetails: StockDetail[];
  };
  products: {
    topByRevenue: { name: string; revenue: number }[];
    topByQuantity: { name: string; quantity: number }[];
  };
  expiry: {
    expired: number;
    expiring7days: number;
    expiring30days: number;
    expiring90days: number;
    expiringList: { name: string; batchId: string; expiry: string; stock: number; daysLeft: number }[];
  };
}

/** A loaded report with the values of its header. */
export interface LoadedReport {
  report: Report;
  branchName: string;
  centreName: string;
  lastSyncedAt: string | null;
}

/** One day of the dashboard's revenue chart: `label` is the UTC date as MM-DD. */
export interface ChartPoint {
  label: string;
  value: number;
}

/** The dashboard's figures from the local database; `expiringSoon` only when asked for. */
export interface DashboardFigures {
  branchId: string | null;
  centreName: string | null;
  todayRevenue: number;
  todaySales: number;
  pendingSync: number;
  lowStock: number;
  chartData: ChartPoint[];
  expiringSoon?: number;
  /** The limits the low-stock and expiring counts use. */
  lowStockLimit: number;
  expiryHorizonDays: number;
}

/** The account's branches as the cloud knows them; `error` says why the local values stand. */
export interface BranchSummary {
  branchId: string | null;
  branchName: string | null;
  branchCount: number | null;
  error: string | null;
}

/** A stored sale with its receipt ("N/A" without one), operator and items. */
export interface ReceiptRecord {
  id: string | null;
  sale_id: string;
  receipt_number: string;
  created_at: string;
  total: number;
  tax: number;
  discount: number;
  tender: number;
  change_due: number;
  payment_method: string | null;
  operator_name: string | null;
  items: { product_name: string; quantity: number; unit_price: number }[];
}

/** A page of the sales a filter keeps, and how many it keeps in all. */
export interface ReceiptPage {
  total: number;
  entries: ReceiptRecord[];
}

/** An `activity_log` row: `detail` decoded (empty when unreadable), `actor` resolved or null. */
export interface AuditEntry {
  id: string;
  action: string | null;
  entity_type: string | null;
  created_at: string;
  synced: number | null;
  actor: string | null;
  detail: Record<string, unknown>;
}
/** A product the inventory lists, with its figures over the branch's batches. */
export interface InventoryProduct extends Product {
  stock_total: number;
  is_low_stock: boolean;
  lowest_cost: number | null;
  highest_price: number | null;
}

/** The inventory's list: the branch's products and how many of its batches hold stock. */
export interface InventoryList {
  branchId: string | null;
  products: InventoryProduct[];
  batchesInStock: number;
}

/** A sale line of a product, with its sale's date and payment method. */
export interface ProductSaleLine {
  quantity: number;
  unit_price: number;
  created_at: string | null;
  payment_method: string | null;
}

/** A product's batches of the branch and its newest sale lines. */
export interface ProductDetail {
  batches: Batch[];
  saleLines: ProductSaleLine[];
}

export type AdjustMode = 'add' | 'remove' | 'set';
/** A supplier's offer in the marketplace. */
export interface CatalogueItem {
  id: string;
  supplierId: string;
  supplierName: string;
  productName: string;
  genericName: string;
  category: string;
  packSize: string;
  unitPrice: number;
  currency: string;
  minOrderQty: number;
  stockAvailable: number;
  verified: boolean;
}

/** One offer in the marketplace cart, with a quantity of at least 1. */
export interface CartLine {
  item: CatalogueItem;
  quantity: number;
}

/** A supplier's request to trade with this branch. */
export interface ConnectionRequest {
  id: string;
  supplierName: string;
  status: string;
  requestedAt: string;
}

/** What the portal said of a placed order, with the fallbacks already applied. */
export interface PlacedOrder {
  orderName: string;
  total: number;
  note: string;
}

/** A row of `order_line_items`. */
export interface OrderLine {
  id: string;
  order_id: string;
  product_name: string | null;
  quantity: number;
  unit_price: number;
}

/** A row of `orders` with its local lines, their total and the status this device shows. */
export interface SupplierOrder {
  id: string;
  order_reference: string | null;
  supplier_name: string | null;
  currency: string | null;
  status: string | null;
  placed_at: string | null;
  supplier_approved_at: string | null;
  lines: OrderLine[];
  total: number;
  displayedStatus: string;
}

export interface OrdersView {
  orders: SupplierOrder[];
  wallet: string | null;
}

export interface PaymentReceipt {
  orderReference: string | null;
  amount: number;
  currency: string;
  reference: string | null;
}

/** A completed payment's receipt, or the portal's word that the payment is still on its way. */
export type PaymentOutcome = { receipt: PaymentReceipt; alert?: undefined } | { alert: string; receipt?: undefined };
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
