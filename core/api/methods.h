// The Api methods of each area, one register function per `area.` prefix, each in
// core/api/<area>_methods.cpp and given only the services it uses. Operator records leave the
// core without their PIN hash: {id, branch_id, name, role, created_at}. Access in brackets.
#pragma once

#include "core/api/api.h"
#include "core/api/events.h"
#include "core/app/auth_store.h"
#include "core/app/page_signals.h"
#include "core/base/clock.h"
#include "core/data/kv_store.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/supply/portal_client.h"
#include "core/sync/branch_linking.h"
#include "core/sync/cloud_session.h"
#include "core/sync/sync_engine.h"

namespace marovi {

//   app.init {}                     -> null; opens the local database (failures are logged)
//   app.readiness {}                -> {ready, branchId, hasOperators}; ready: store name, linked
//                                      branch and an operator of it, else onboarding is due
//   app.visibility {visible}, app.focus {}, app.network {online} -> null   [none]
void registerAppMethods(Api& api, LocalDb& db, SettingsStore& settings, PageSignals& signals);

//   events.next {after, timeoutMs}  -> {events, last, missed}; long poll of at most 30 s  [none]
void registerEventsMethods(Api& api, EventBus& events);

//   settings.get {key}              -> the decoded value, or null                       [none]
//   settings.getMany {keys: [..]}   -> {key: value} for the keys that are set           [none]
//   settings.set {key, value}       -> null                                  [canEditSettings]
void registerSettingsMethods(Api& api, SettingsStore& settings);

//   locale.get {} -> "en" | "sw";  locale.set {locale} -> null and a "locale" event    [none]
void registerLocaleMethods(Api& api, KvStore& kv, EventBus& events);

//   data.clearAll {}                -> null and a "dataCleared" event; the device forgets its
//                                      cloud session and nobody stays signed in [canEditSettings]
//   data.export {}                  -> {fileName, mimeType, text}: the export document and the
//                                      name of its file, dated today (UTC)          [signed in]
void registerDataMethods(Api& api, LocalDb& db, KvStore& kv, Clock& clock, CloudSession& cloud,
                         AuthStore& session, EventBus& events);

//   cloud.status {}                 -> {configured, linked}                             [none]
//   cloud.check {}                  -> true when linked (runs the link check)           [none]
//   cloud.signIn {email, password}  -> null, or the cloud's message as the error        [none]
//   cloud.signOut {}                -> null                                        [signed in]
void registerCloudMethods(Api& api, CloudSession& cloud);

//   sync.run {} -> cycle result; sync.status {} -> snapshot; sync.current {} -> live status;
//   sync.startScheduler {}, sync.stopScheduler {} -> null                               [none]
void registerSyncMethods(Api& api, SyncEngine& sync);

//   onboarding.register {pharmacyName, fullName?, email, password, phone?, pin} -> sign-up
//     result; progress as "onboardingStage" {stage} events                               [none]
//   onboarding.listBranches {}, onboarding.claimBranch {branchId},
//   onboarding.forceClaimBranch {branchId}, onboarding.createBranch {name, pin, managerName?}
//                                                                                        [none]
//   onboarding.unlink {}            -> {error: null}                         [canEditSettings]
void registerOnboardingMethods(Api& api, BranchLinking& linking, EventBus& events);

//   operators.list {branchId}       -> the branch's operators, by name in byte order    [none]
//   operators.create {branchId, name, pin, role?} -> the new operator ("operator" by default);
//     an administrator, or nobody for the first operator of the device's own linked branch
//   operators.update {id, name?, pin?, role?} -> null; an administrator, or the signed-in
//     operator changing their own name or PIN                                      [signed in]
//   operators.changeOwnPin {currentPin, newPin, confirmPin} -> null; the signed-in operator's
//     own PIN, with the checks of core/app/own_pin.h                               [signed in]
//   operators.delete {id}           -> null                                   [administrator]
void registerOperatorsMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                              AuthStore& session);

// A session state is {currentOperator, isAuthenticated, isLoading, isAdmin, permissions}; every
// change of it is also published as the event "session".
//   session.get {}, session.check {} (re-reads the stored operator)                      [none]
//   session.signIn {operatorId, pin} -> the state when the PIN matches, null otherwise  [none]
//   session.lock {}                 -> the state; nobody signed in, cloud link kept      [none]
//   session.signOut {}              -> the state; signs out of the cloud, then locks     [none]
void registerSessionMethods(Api& api, LocalDb& db, AuthStore& session, CloudSession& cloud);

//   scanner.decode {width, height, pixels: base64 of width*height grey bytes} -> {text, format}
//     of the first barcode found, or null; frames above 1920x1080 or whose pixels do not match
//     the size are refused                                                          [signed in]
void registerScannerMethods(Api& api);

// Products and batches leave the core as their rows (snake_case columns).
//   catalogue.lists {}              -> {categories, formulations}                  [signed in]
//   catalogue.branchStock {}        -> {branchId (null when not linked), products (the branch's,
//     each with stock_total and is_low_stock), batches (the branch's, each with days_to_expiry),
//     catalogue (every product)}; lists by generic_name                            [signed in]
//   catalogue.createProduct {genericName, brandName?, category?, formulation?,
//     requiresPrescription?, barcode?, defaultExpiry?, defaultCostPrice?, defaultSalePrice?,
//     lowStockThreshold?, notifyThreshold?} -> {id}                         [canEditInventory]
//   catalogue.updateProduct {id, the same fields} -> null                   [canEditInventory]
//   catalogue.addBatch {productId, quantity, batchNumber?, costPrice?, salePrice?, expiryDate?}
//     -> {id}; for the linked branch                                        [canEditInventory]
//   catalogue.setBatchQuantity {batchId, quantity} -> null                  [canEditInventory]
void registerCatalogueMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings);

// The inventory screen's reads and its three saves; each save is one unit of the database.
//   stock.inventory {}              -> {branchId (null when not linked), products (by
//     generic_name, each with stock_total, is_low_stock, lowest_cost, highest_price),
//     batchesInStock}                                                             [signed in]
//   stock.productDetail {productId} -> {batches, saleLines (newest first, at most 50)}
//                                                                   [canViewInventoryDetail]
//   stock.searchCatalogue {query}   -> the first 20 products matching by name   [signed in]
//   stock.adjustPreview {current, mode, amount} -> the new quantity, null when not valid
//                                                                                [signed in]
//   stock.saveProduct {id?, the product fields, stockQuantity?} -> {id}; a first batch of the
//     linked branch when stockQuantity is above 0                           [canEditInventory]
//   stock.addStock {productId | newProduct {genericName, brandName?, category?}, quantity,
//     expiryDate, batchNumber?, costPrice?, salePrice?} -> {productId, batchId} [canEditInventory]
//   stock.adjust {batchId, mode: add|remove|set, amount, reason?} -> {oldQuantity, newQuantity};
//     the audit entry names the signed-in operator                         [canEditInventory]
void registerStockMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                          AuthStore& session);

// A stock entry is {product, batch}; batches carry `expired`. Amounts (discount, tendered) are
// numbers or the field's text, empty reading as 0. Totals are {taxRate, subtotal, tax, discount,
// total, tendered, change, tender}.                                             [signed in]
//   sale.load {}                    -> {products, batches (saleable), taxRate}
//   sale.lookup {code}              -> entry or null (barcode field, scanner)
//   sale.search {query, limit?}     -> [entry] (every entry for a blank query)
//   sale.pick {query}               -> entry or null (Enter in the search field)
//   sale.totals {lines: [{batchId, quantity}], discount?, tendered?} -> totals
//   sale.complete {lines, paymentMethod, discount?, tendered?} -> totals + {saleId,
//     receiptNumber, createdAt, paymentMethod}; then calls `afterSale`, which must not wait
void registerSaleMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                         AuthStore& session, std::function<void()> afterSale);

// A shift is its row plus operator_name; the active one's expected_cash is computed up to now.
// The branch is the linked one, else the signed-in operator's.                 [signed in]
//   shifts.active {} -> shift or null;   shifts.history {} -> [shift], newest first
//   shifts.open {} -> the active shift (a new one unless one is open)
//   shifts.close {countedCash} -> the closed shift, or null when none was open
void registerShiftsMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                           AuthStore& session);

// Reports and expenses, for holders of canViewReports (administrators). Dates are "YYYY-MM-DD".
//   reports.load {from, to}         -> {report (see core/analytics/report.h), branchName,
//                                      centreName, lastSyncedAt}
//   reports.csv {from, to, groupMark, decimalMark} -> {fileName, text}; the report computed now
void registerReportsMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings);
//   expenses.save {category, description?, amount (the field's text), expenseDate}
//     -> {saved, id}; saved false (nothing written) when the amount is no number above 0
//   expenses.delete {id}            -> null
void registerExpensesMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings);

// Dashboard figures; "today" is the page's local day, given as its offset from UTC.  [signed in]
//   dashboard.figures {utcOffsetMinutes?, withExpiring?} -> {branchId, centreName, todayRevenue,
//     todaySales, pendingSync, lowStock, chartData, expiringSoon (only when asked),
//     lowStockLimit, expiryHorizonDays}
//   dashboard.branchSummary {}      -> {branchId, branchName, branchCount, error}; never fails
void registerDashboardMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                              CloudSession& cloud);

//   records.receipts {search?, date?, offset?, limit?} -> {total, entries}: a page of every
//     sale, newest first, with receipt, operator name and items             [canViewReceipts]
//   records.audit {}                -> the 500 newest audit entries with their actor [administrator]
void registerRecordsMethods(Api& api, LocalDb& db);
// Catalogue items, connection requests and cart lines ({item, quantity}) as Marketplace has them;
// every portal call carries the cloud session's token, which never leaves the core.
//                                                                        [canViewMarket]
//   marketplace.catalogue {} -> [item];  marketplace.connections {} -> [request]
//   marketplace.answerConnection {connectionId, status: "approved"|"rejected"} -> null
//   marketplace.cartTotal {lines} -> number
//   marketplace.placeOrder {lines, wallet?} -> {orderName, total, note}, or null for no lines
void registerMarketplaceMethods(Api& api, SettingsStore& settings, PortalClient& portal,
                                CloudSession& cloud);

//   orders.load {} -> {orders (each with lines, total, displayedStatus), wallet}
//   orders.pay {orderId, wallet} -> {receipt} or {alert}                        [administrator]
void registerOrdersMethods(Api& api, LocalDb& db, SettingsStore& settings, PortalClient& portal,
                           CloudSession& cloud);
// A notification is its local row (admin_only and read as 1/0).                  [signed in]
//   notifications.list {}          -> the visible ones of the 50 newest, newest first
//   notifications.markRead {id}    -> true when it became read (then calls `afterMark`, which
//                                     must not wait), false when nothing changed
void registerNotificationsMethods(Api& api, LocalDb& db, Clock& clock, AuthStore& session,
                                  std::function<void()> afterMark);

}  // namespace marovi
