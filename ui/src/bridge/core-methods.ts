/**
 * Every method the core answers on `/rpc`, with its parameters and its result: `call` is typed by
 * this map. `kCoreMethodNames` lists the same names at run time, so a test can hold them against
 * the methods the core registers.
 */
import type {
  AppNotification,
  DecodedBarcode,
  ExportFile,
  BranchStock,
  CompletedSale,
  CounterStock,
  EventBatch,
  AdjustMode,
  InventoryList,
  ProductDetail,
  LinkableBranches,
  Product,
  Operator,
  Readiness,
  RegisterResult,
  SaleAmount,
  SaleLine,
  SaleTotals,
  SessionState,
  LoadedReport,
  Shift,
  StockEntry,
  CartLine,
  CatalogueItem,
  ConnectionRequest,
  OrdersView,
  PaymentOutcome,
  PlacedOrder,
  SyncResult,
  SyncSnapshot,
  SyncStatus,
  AuditEntry,
  BranchSummary,
  DashboardFigures,
  ReceiptPage,
} from './core-types';

/** A method without parameters. */
type None = undefined;
/** A stored setting: any JSON value, null when unset. */
type SettingValue = unknown;

interface Method<Params, Result> {
  params: Params;
  result: Result;
}

export interface CoreMethods {
  'app.init': Method<None, null>;
  'app.readiness': Method<None, Readiness>;
  'app.visibility': Method<{ visible: boolean }, null>;
  'app.focus': Method<None, null>;
  'app.network': Method<{ online: boolean }, null>;
  'events.next': Method<{ after: number; timeoutMs: number }, EventBatch>;
  'settings.get': Method<{ key: string }, SettingValue>;
  'settings.getMany': Method<{ keys: string[] }, Record<string, SettingValue>>;
  'settings.set': Method<{ key: string; value: SettingValue }, null>;
  'locale.get': Method<None, string>;
  'locale.set': Method<{ locale: string }, null>;
  'data.clearAll': Method<None, null>;
  'cloud.status': Method<None, { configured: boolean; linked: boolean }>;
  'cloud.check': Method<None, boolean>;
  'cloud.signIn': Method<{ email: string; password: string }, null>;
  'cloud.signOut': Method<None, null>;
  'operators.list': Method<{ branchId: string }, Operator[]>;
  'operators.create': Method<{ branchId: string; name: string; pin: string; role?: string }, Operator>;
  'operators.update': Method<{ id: string; name?: string; pin?: string; role?: string }, null>;
  'operators.delete': Method<{ id: string }, null>;
  'session.get': Method<None, SessionState>;
  'session.check': Method<None, SessionState>;
  'session.signIn': Method<{ operatorId: string; pin: string }, SessionState | null>;
  'session.lock': Method<None, SessionState>;
  'session.signOut': Method<None, SessionState>;
  'sync.run': Method<None, SyncResult>;
  'sync.status': Method<None, SyncSnapshot>;
  'sync.current': Method<None, SyncStatus>;
  'sync.startScheduler': Method<None, null>;
  'sync.stopScheduler': Method<None, null>;
  'onboarding.register': Method<
    { pharmacyName: string; fullName: string; email: string; password: string; phone: string | null; pin: string },
    RegisterResult
  >;
  'onboarding.listBranches': Method<None, LinkableBranches>;
  'onboarding.claimBranch': Method<{ branchId: string }, null>;
  'onboarding.forceClaimBranch': Method<{ branchId: string }, null>;
  'onboarding.createBranch': Method<{ name: string; pin: string; managerName: string }, string>;
  'onboarding.unlink': Method<None, { error: null }>;
  'scanner.decode': Method<{ width: number; height: number; pixels: string }, DecodedBarcode | null>;
  'catalogue.lists': Method<None, { categories: string[]; formulations: string[] }>;
  'catalogue.branchStock': Method<None, BranchStock>;
  'catalogue.createProduct': Method<ProductFields, { id: string }>;
  'catalogue.updateProduct': Method<ProductFields & { id: string }, null>;
  'catalogue.addBatch': Method<
    { productId: string; quantity: number; batchNumber?: string; costPrice?: number; salePrice?: number; expiryDate?: string },
    { id: string }
  >;
  'catalogue.setBatchQuantity': Method<{ batchId: string; quantity: number }, null>;
  'sale.load': Method<None, CounterStock>;
  'sale.lookup': Method<{ code: string }, StockEntry | null>;
  'sale.search': Method<{ query: string; limit?: number }, StockEntry[]>;
  'sale.pick': Method<{ query: string }, StockEntry | null>;
  'sale.totals': Method<{ lines: SaleLine[]; discount?: SaleAmount; tendered?: SaleAmount }, SaleTotals>;
  'sale.complete': Method<
    { lines: SaleLine[]; paymentMethod: string; discount?: SaleAmount; tendered?: SaleAmount },
    CompletedSale
  >;
  'shifts.active': Method<None, Shift | null>;
  'shifts.history': Method<None, Shift[]>;
  'shifts.open': Method<None, Shift | null>;
  'shifts.close': Method<{ countedCash: SaleAmount }, Shift | null>;
  'reports.load': Method<{ from: string; to: string }, LoadedReport>;
  'reports.csv': Method<
    { from: string; to: string; groupMark: string; decimalMark: string },
    { fileName: string; text: string }
  >;
  'expenses.save': Method<
    { category: string; description: string; amount: string; expenseDate: string },
    { saved: boolean; id: string | null }
  >;
  'expenses.delete': Method<{ id: string }, null>;
  'dashboard.figures': Method<{ utcOffsetMinutes: number; withExpiring?: boolean }, DashboardFigures>;
  'dashboard.branchSummary': Method<None, BranchSummary>;
  'records.receipts': Method<{ search?: string; date?: string; offset?: number; limit?: number }, ReceiptPage>;
  'records.audit': Method<None, AuditEntry[]>;
  'stock.inventory': Method<None, InventoryList>;
  'stock.productDetail': Method<{ productId: string }, ProductDetail>;
  'stock.searchCatalogue': Method<{ query: string }, Product[]>;
  'stock.adjustPreview': Method<{ current: number; mode: AdjustMode; amount: number }, number | null>;
  'stock.saveProduct': Method<ProductFields & { id?: string; stockQuantity?: number }, { id: string }>;
  'stock.addStock': Method<
    {
      productId?: string;
      newProduct?: { genericName: string; brandName?: string; category?: string };
      quantity: number;
      expiryDate: string;
      batchNumber?: string;
      costPrice?: number;
      salePrice?: number;
    },
    { productId: string; batchId: string }
  >;
  'stock.adjust': Method<
    { batchId: string; mode: AdjustMode; amount: number; reason?: string },
    { oldQuantity: number; newQuantity: number }
  >;
  'marketplace.catalogue': Method<None, CatalogueItem[]>;
  'marketplace.connections': Method<None, ConnectionRequest[]>;
  'marketplace.answerConnection': Method<{ connectionId: string; status: 'approved' | 'rejected' }, null>;
  'marketplace.cartTotal': Method<{ lines: CartLine[] }, number>;
  'marketplace.placeOrder': Method<{ lines: CartLine[]; wallet: string }, PlacedOrder | null>;
  'orders.load': Method<None, OrdersView>;
  'orders.pay': Method<{ orderId: string; wallet: string }, PaymentOutcome>;
  'notifications.list': Method<None, AppNotification[]>;
  'notifications.markRead': Method<{ id: string }, boolean>;
  'data.export': Method<None, ExportFile>;
  'operators.changeOwnPin': Method<{ currentPin: string; newPin: string; confirmPin: string }, null>;
}

/** The fields of a product as the catalogue takes them. */
interface ProductFields {
  genericName: string;
  brandName?: string;
  category?: string;
  formulation?: string;
  requiresPrescription?: boolean;
  barcode?: string;
  defaultExpiry?: string;
  defaultCostPrice?: number;
  defaultSalePrice?: number;
  lowStockThreshold?: number;
  notifyThreshold?: number;
}

export type MethodName = keyof CoreMethods;
export type ParamsOf<M extends MethodName> = CoreMethods[M]['params'];
export type ResultOf<M extends MethodName> = CoreMethods[M]['result'];
/** The parameters as `call` takes them: optional for a method without parameters. */
export type ParamsArgument<M extends MethodName> = ParamsOf<M> extends None ? [params?: None] : [params: ParamsOf<M>];

// A record with every name of the map as a key, so that the compiler refuses a name missing here.
const kNames: Record<MethodName, true> = {
  'app.init': true,
  'app.readiness': true,
  'app.visibility': true,
  'app.focus': true,
  'app.network': true,
  'events.next': true,
  'settings.get': true,
  'settings.getMany': true,
  'settings.set': true,
  'locale.get': true,
  'locale.set': true,
  'data.clearAll': true,
  'cloud.status': true,
  'cloud.check': true,
  'cloud.signIn': true,
  'cloud.signOut': true,
  'operators.list': true,
  'operators.create': true,
  'operators.update': true,
  'operators.delete': true,
  'session.get': true,
  'session.check': true,
  'session.signIn': true,
  'session.lock': true,
  'session.signOut': true,
  'sync.run': true,
  'sync.status': true,
  'sync.current': true,
  'sync.startScheduler': true,
  'sync.stopScheduler': true,
  'onboarding.register': true,
  'onboarding.listBranches': true,
  'onboarding.claimBranch': true,
  'onboarding.forceClaimBranch': true,
  'onboarding.createBranch': true,
  'onboarding.unlink': true,
  'scanner.decode': true,
  'catalogue.lists': true,
  'catalogue.branchStock': true,
  'catalogue.createProduct': true,
  'catalogue.updateProduct': true,
  'catalogue.addBatch': true,
  'catalogue.setBatchQuantity': true,
  'sale.load': true,
  'sale.lookup': true,
  'sale.search': true,
  'sale.pick': true,
  'sale.totals': true,
  'sale.complete': true,
  'shifts.active': true,
  'shifts.history': true,
  'shifts.open': true,
  'shifts.close': true,
  'reports.load': true,
  'reports.csv': true,
  'expenses.save': true,
  'expenses.delete': true,
  'dashboard.figures': true,
  'dashboard.branchSummary': true,
  'records.receipts': true,
  'records.audit': true,
  'stock.inventory': true,
  'stock.productDetail': true,
  'stock.searchCatalogue': true,
  'stock.adjustPreview': true,
  'stock.saveProduct': true,
  'stock.addStock': true,
  'stock.adjust': true,
  'marketplace.catalogue': true,
  'marketplace.connections': true,
  'marketplace.answerConnection': true,
  'marketplace.cartTotal': true,
  'marketplace.placeOrder': true,
  'orders.load': true,
  'orders.pay': true,
  'notifications.list': true,
  'notifications.markRead': true,
  'data.export': true,
  'operators.changeOwnPin': true,
};

export const kCoreMethodNames = Object.keys(kNames) as readonly MethodName[];
