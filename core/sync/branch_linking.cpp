/*
 * Links this device to a pharmacy branch in the cloud and mirrors that link in local settings and
 * the local branches table. Public calls run table requests on accounts, branches and operators
 * through the cloud session's client. registerPharmacy and createBranchWithManager share
 * findOrCreateAccount and addManager, and both claim entry points share claim. A successful
 * registration or claim ends in recordLink, which writes the settings and the local row in one
 * database unit. Listing, claiming and creating a branch first check the cloud link, and cloud
 * steps already done are not undone when a later step fails.
 */
#include "core/sync/branch_linking.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/app/operators.h"
#include "core/app/pin_hash.h"
#include "core/base/error.h"
#include "core/base/ids.h"
#include "core/base/json_fields.h"
#include "core/base/log.h"
#include "core/sync/pull.h"

namespace marovi {
namespace {

// Pause before the last account lookup in findOrCreateAccount, taken only when waitBeforeRetry is
// true, which registerPharmacy passes.
constexpr auto kAccountRetryWait = std::chrono::milliseconds(600);
// Columns read back after creating or claiming a branch; recordLink reads all four from that row.
constexpr const char* kBranchColumns = "id,name,address,account_id";

// Strips leading and trailing spaces, tabs and line breaks; an empty or all-blank text gives
// empty. Example: " City Pharmacy\n" gives "City Pharmacy".
std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n";
  auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  // Some non-space character exists here, so find_last_not_of cannot be npos and the length is
  // last - first + 1.
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The first row of a table answer, or none.
std::optional<Json> firstRow(const Json& answer) {
  // Table requests answer an array of rows, so an empty array yields none; a lone object is taken
  // as the row itself.
  if (answer.is_array() && !answer.empty()) return answer.front();
  if (answer.is_object()) return answer;
  return std::nullopt;
}

}  // namespace

// Only success is always written; the other keys appear only when set, so a failed result looks
// like {"success":false,"error":...}.
Json SignUpResult::toJson() const {
  Json out = {{"success", success}};
  if (error) out["error"] = *error;
  if (requiresEmailConfirmation) out["requiresEmailConfirmation"] = true;
  if (branchId) out["branchId"] = *branchId;
  if (branchName) out["branchName"] = *branchName;
  return out;
}

Json LinkableBranches::toJson() const {
  return {{"alreadyLinked", alreadyLinked}, {"branches", branches}};
}

std::string portalBaseUrl() {
  const char* fromEnvironment = std::getenv("MAROVI_PORTAL_URL");
  // A set, non-empty environment value wins over the build default. Trailing slashes are removed
  // so callers can append paths such as "/auth"; a value ending in "//" loses both.
  std::string url =
      fromEnvironment && *fromEnvironment ? fromEnvironment : MAROVI_DEFAULT_PORTAL_URL;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// Only a missing cloud configuration throws; every later failure is returned in result.error with
// success false. onStage is told each stage name just before that stage runs.
SignUpResult BranchLinking::registerPharmacy(const SignUpRequest& request,
                                             const StageListener& onStage) {
  if (!cloud_.configured()) throw Error(kNotConfiguredMessage);
  auto stage = [&](const char* name) {
    if (onStage) onStage(name);
  };
  SignUpResult result;
  // Names and phone are trimmed once and reused for the metadata, the branch name and the manager
  // name; the password and pin are passed unchanged.
  const std::string pharmacyName = trimmed(request.pharmacyName);
  const std::string fullName = trimmed(request.fullName);
  const std::string phone = trimmed(request.phone);
  CloudClient& client = cloud_.cloudClient();

  // The link is marked before sign-up; the paths where sign-up throws or returns no session undo
  // this with markUnlinked.
  cloud_.markLinked();
  stage("account");
  Json signUp;
  try {
    // An empty phone is sent as JSON null rather than an empty string; account_type and
    // entity_name travel as user metadata.
    signUp = client.signUp(trimmed(request.email), request.password,
                           {{"full_name", fullName},
                            {"phone", phone.empty() ? Json(nullptr) : Json(phone)},
                            {"account_type", "pharmacy"},
                            {"entity_name", pharmacyName}});
  } catch (const std::exception& e) {
    cloud_.markUnlinked();
    result.error = e.what();
    return result;
  }
  // signUp answers {user, session}; a user counts only when it has a non-empty id.
  const Json& user = signUp["user"];
  bool hasUser = user.is_object() && !textOf(user, "id").empty();
  if (!signUp["session"].is_object()) {
    // Without a session nothing below can run; the device stays unlinked until a sign-in.
    cloud_.markUnlinked();
    // A user without a session means the project asks for e-mail confirmation: no error is set,
    // and success stays false.
    if (hasUser) {
      result.requiresEmailConfirmation = true;
    } else {
      result.error = "Account created, but no active mobile session was received.";
    }
    return result;
  }
  // With a session but no user id, no account can be keyed to the user, so sign-up stops here.
  if (!hasUser) {
    result.error = "Account created, but no active mobile session was received.";
    return result;
  }
  stage("branch");

  // Passing true makes findOrCreateAccount wait before its final lookup.
  auto accountId = findOrCreateAccount(user, pharmacyName, true);
  if (!accountId) {
    result.error = "Could not link cloud pharmacy account record in database.";
    return result;
  }

  Json branch;
  try {
    // The branch is inserted already claimed, with pos_activated_at set to now, so claim() without
    // force cannot take it from this device.
    auto row = firstRow(client.execute(RestQuery("branches")
                                           .insert({{"account_id", *accountId},
                                                    {"name", pharmacyName},
                                                    {"is_active", true},
                                                    {"pos_activated_at", nowText()}})
                                           .select(kBranchColumns)));
    // An empty answer is turned into an exception so it gets the same prefixed error below.
    if (!row) throw Error("the cloud returned no branch");
    branch = *row;
  } catch (const std::exception& e) {
    result.error = std::string("Failed to create pharmacy branch: ") + e.what();
    return result;
  }
  const std::string branchId = textOf(branch, "id");

  stage("operator");
  // A blank full name falls back to "Manager" as the operator's name.
  const std::string managerName = fullName.empty() ? "Manager" : fullName;
  try {
    // A failure here leaves the account and branch in the cloud, while the link on the device is
    // not yet recorded.
    addManager(branchId, managerName, request.pin);
  } catch (const std::exception& e) {
    result.error = std::string("Failed to configure manager operator: ") + e.what();
    return result;
  }

  // The link is recorded only after the manager exists, and the pharmacy name is written as
  // account_name.
  recordLink(branch, pharmacyName);

  stage("sync");
  // The sync runs in the background, so success returns without waiting for it.
  sync_.runInBackground("Initial background sync cycle:");

  result.success = true;
  result.branchId = branchId;
  result.branchName = textOf(branch, "name");
  return result;
}

LinkableBranches BranchLinking::listLinkableBranches() {
  requireLinked();
  Json user = requireUser();
  CloudClient& client = cloud_.cloudClient();
  auto account = firstRow(
      client.execute(RestQuery("accounts").select("id").eq("auth_user_id", textOf(user, "id"))));
  // Without an account row for this login the call throws, and the message points to the portal's
  // auth page.
  if (!account) {
    throw Error("No pharmacy account found for this login. Create one at " + portalBaseUrl() +
                "/auth first.");
  }

  LinkableBranches result;
  // If the stored branch id still exists in the cloud, alreadyLinked is set and the list stays
  // empty. A failed lookup is only logged, and the list is then fetched as if the device were
  // unlinked.
  if (auto stored = settings_.branchId()) {
    try {
      result.alreadyLinked =
          firstRow(client.execute(RestQuery("branches").select("id").eq("id", *stored)))
              .has_value();
    } catch (const std::exception& e) {
      logger().warn("Could not look up the stored branch: {}", e.what());
    }
    if (result.alreadyLinked) return result;
  }
  // Every branch of the account, claimed or not, sorted by name; a non-array answer leaves the
  // list empty.
  Json branches = client.execute(RestQuery("branches")
                                     .select("id,name,address")
                                     .eq("account_id", textOf(*account, "id"))
                                     .order("name"));
  if (branches.is_array()) result.branches = branches.get<std::vector<Json>>();
  return result;
}

void BranchLinking::claimBranch(const std::string& branchId) { claim(branchId, false); }

void BranchLinking::forceClaimBranch(const std::string& branchId) { claim(branchId, true); }

void BranchLinking::claim(const std::string& branchId, bool force) {
  requireLinked();
  CloudClient& client = cloud_.cloudClient();
  // The update sets pos_activated_at to now and returns the changed row, so no row back means
  // nothing matched.
  RestQuery update =
      RestQuery("branches").update({{"pos_activated_at", nowText()}}).eq("id", branchId);
  // The condition makes the claim exclusive: of two devices only one finds the column empty.
  if (!force) update.isNull("pos_activated_at");
  auto branch = firstRow(client.execute(update.select(kBranchColumns)));
  if (!branch) {
    bool exists = false;
    // Without force, an empty update may mean the branch exists but is held elsewhere, so a second
    // lookup picks the message. A forced claim matches on id alone, so no row means the branch is
    // missing. A failed lookup is treated as missing.
    if (!force) {
      try {
        exists = firstRow(client.execute(RestQuery("branches").select("id").eq("id", branchId)))
                     .has_value();
      } catch (const std::exception& e) {
        logger().warn("Could not look up branch {}: {}", branchId, e.what());
      }
    }
    throw Error(exists ? kBranchClaimedMessage : kBranchMissingMessage);
  }

  // account_name is optional: a failed or blank lookup only skips that setting, which leaves any
  // earlier stored value in place.
  std::optional<std::string> accountName;
  try {
    auto account = firstRow(
        client.execute(RestQuery("accounts").select("name").eq("id", textOf(*branch, "account_id"))));
    if (account && !textOf(*account, "name").empty()) accountName = textOf(*account, "name");
  } catch (const std::exception& e) {
    logger().warn("Could not read the branch's account name: {}", e.what());
  }
  recordLink(*branch, accountName);
  // Operators are pulled after the link is written, so an error from this pull propagates with the
  // link already recorded.
  pullOperators(cloud_, db_, branchId);
}

std::string BranchLinking::createBranchWithManager(const std::string& name, const std::string& pin,
                                                   const std::string& managerName) {
  // Unlike registerPharmacy, the branch is left unclaimed, with no pos_activated_at, and the link
  // on this device is not changed.
  requireLinked();
  Json user = requireUser();
  const Json metadata = user.value("user_metadata", Json::object());
  // The account name comes from the sign-up metadata's entity_name, else the new branch name;
  // false skips the wait before the final lookup.
  std::string entityName = metadata.is_object() ? textOf(metadata, "entity_name") : "";
  auto accountId = findOrCreateAccount(user, entityName.empty() ? name : entityName, false);
  if (!accountId) throw Error("No pharmacy account found for this login.");

  CloudClient& client = cloud_.cloudClient();
  std::string branchId;
  try {
    auto row = firstRow(client.execute(
        RestQuery("branches")
            .insert({{"account_id", *accountId}, {"name", name}, {"is_active", true}})
            .select("id")));
    if (!row) throw Error("the cloud returned no branch");
    branchId = textOf(*row, "id");
  } catch (const std::exception& e) {
    throw Error(std::string("Failed to create branch: ") + e.what());
  }

  try {
    addManager(branchId, managerName, pin);
  } catch (const std::exception& e) {
    throw Error(std::string("Failed to create operator: ") + e.what());
  }
  return branchId;
}

void BranchLinking::unlinkDevice() {
  auto branchId = settings_.branchId();
  // The cloud claim is cleared only when a branch is stored and the cloud link holds. Failures
  // there and in removing the settings are only logged, so the sign-out below is always reached.
  if (branchId && cloud_.linked()) {
    try {
      cloud_.cloudClient().execute(
          RestQuery("branches").update({{"pos_activated_at", nullptr}}, false).eq("id", *branchId));
    } catch (const std::exception& e) {
      logger().warn("Failed to release branch claim: {}", e.what());
    }
  }
  try {
    settings_.removeLinkKeys();
  } catch (const std::exception& e) {
    logger().error("Failed to remove the branch link settings: {}", e.what());
  }
  cloud_.signOutOfCloud();
}

void BranchLinking::requireLinked() {
  if (!cloud_.checkCloudLink()) throw Error(kNotLinkedMessage);
}

// Any Error that carries an HTTP status, and the client's own missing-session error, is swallowed
// here and becomes kNoUserMessage below. Other exceptions propagate.
Json BranchLinking::requireUser() {
  Json user;
  try {
    user = cloud_.cloudClient().getUser();
  } catch (const Error& e) {
    // No answer at all is a network failure, not a missing user: keep its message.
    if (e.status() == 0 && std::string(e.what()) != "Auth session missing!") throw;
  }
  // A user without an id counts as no user.
  if (!user.is_object() || textOf(user, "id").empty()) throw Error(kNoUserMessage);
  return user;
}

// Looks the account up by auth user id, else inserts one, else looks it up again. Each failure is
// logged, not thrown, and none is returned only when all three steps give nothing.
std::optional<std::string> BranchLinking::findOrCreateAccount(const Json& user,
                                                              const std::string& name,
                                                              bool waitBeforeRetry) {
  CloudClient& client = cloud_.cloudClient();
  const std::string userId = textOf(user, "id");
  auto select = [&]() -> std::optional<std::string> {
    auto row =
        firstRow(client.execute(RestQuery("accounts").select("id").eq("auth_user_id", userId)));
    // A row with an empty id counts as not found.
    if (row && !textOf(*row, "id").empty()) return textOf(*row, "id");
    return std::nullopt;
  };
  try {
    if (auto found = select()) return found;
  } catch (const std::exception& e) {
    logger().warn("Account lookup failed: {}", e.what());
  }
  try {
    auto row = firstRow(client.execute(RestQuery("accounts")
                                           .insert({{"auth_user_id", userId},
                                                    {"name", name},
                                                    {"type", "pharmacy"},
                                                    {"email", textOf(user, "email")}})
                                           .select("id")));
    if (row && !textOf(*row, "id").empty()) return textOf(*row, "id");
  } catch (const std::exception& e) {
    logger().warn("Account insert failed: {}", e.what());
  }
  // The account may be made by a cloud-side hook that has not finished yet.
  if (waitBeforeRetry) std::this_thread::sleep_for(kAccountRetryWait);
  try {
    return select();
  } catch (const std::exception& e) {
    logger().warn("Account lookup failed: {}", e.what());
    return std::nullopt;
  }
}

// All settings and the local branches row are written in one db_.runUnit; an existing local row
// with the same id has its account and name updated.
void BranchLinking::recordLink(const Json& branch, const std::optional<std::string>& accountName) {
  const std::string branchId = textOf(branch, "id");
  const std::string accountId = textOf(branch, "account_id");
  const std::string name = textOf(branch, "name");
  db_.runUnit([&] {
    settings_.setSetting("branch_id", branchId);
    settings_.setSetting("account_id", accountId);
    if (accountName) settings_.setSetting("account_name", *accountName);
    settings_.setSetting("centre_name", name);
    settings_.setSetting("centre_address", textOf(branch, "address"));
    db_.writeDb(
        "INSERT INTO branches (id, account_id, name) VALUES (?, ?, ?) ON CONFLICT(id) DO UPDATE "
        "SET account_id = excluded.account_id, name = excluded.name",
        {branchId, accountId, name});
  });
}

void BranchLinking::addManager(const std::string& branchId, const std::string& name,
                               const std::string& pin) {
  // The pin is hashed once, and that same hash is sent to the cloud and stored locally.
  const std::string pinHash = hashPin(pin);
  // An empty cloud answer becomes an empty object, which makes storeManagerLocally make a new id.
  Json manager = firstRow(cloud_.cloudClient().execute(
                              RestQuery("operators")
                                  .insert({{"branch_id", branchId},
                                           {"name", name},
                                           {"role", "admin"},
                                           {"pin_hash", pinHash}})
                                  .select("id,name,role,branch_id")))
                     .value_or(Json::object());
  storeManagerLocally(manager, branchId, name, pinHash);
}

void BranchLinking::storeManagerLocally(const Json& cloudOperator, const std::string& branchId,
                                        const std::string& name, const std::string& pinHash) {
  // The cloud operator's id is reused when present, so the local row matches the cloud one;
  // otherwise a fresh id is made.
  std::string id = textOf(cloudOperator, "id");
  storeCloudOperator(db_, {{"id", id.empty() ? newId() : id},
                           {"branch_id", branchId},
                           {"name", name},
                           {"pin_hash", pinHash},
                           {"role", "admin"},
                           {"created_at", nowText()}});
}

}  // namespace marovi
