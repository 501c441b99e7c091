// BranchLinking — ties this device to one branch of one pharmacy account: creating an account
// with its first branch and manager, listing an account's branches, claiming a branch (the cloud
// column `pos_activated_at`: set only while empty, so of two devices exactly one wins), force
// claiming, creating a branch with its manager, and releasing the claim.
//
// The link on the device is the settings `branch_id`, `account_id`, `account_name`,
// `centre_name`, `centre_address` and a row of the local `branches` table, written together in
// one transaction, so a failure leaves them as they were. Steps already done in the cloud stay
// done.
//
// Errors are marovi::Error with the messages below (kNotLinkedMessage when the device is not
// signed in to the cloud). `registerPharmacy` fails only with kNotConfiguredMessage; its other
// failures are results. `unlinkDevice` never fails.
// Thread safety: any thread; the calls are meant to run one after another.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/sync/cloud_session.h"
#include "core/sync/sync_cycle.h"

namespace marovi {

inline constexpr const char* kNoUserMessage = "No authenticated user found. Please sign in again.";
inline constexpr const char* kBranchClaimedMessage =
    "This branch already has an activated POS device on another machine — deactivate it first, "
    "or pick a different branch.";
inline constexpr const char* kBranchMissingMessage =
    "That branch could not be found — it may have been removed from the portal.";

struct SignUpRequest {
  std::string pharmacyName;
  std::string fullName;
  std::string email;
  std::string password;
  std::string phone;  // optional: empty when not given
  std::string pin;
};

struct SignUpResult {
  bool success = false;
  std::optional<std::string> error;
  bool requiresEmailConfirmation = false;
  std::optional<std::string> branchId;
  std::optional<std::string> branchName;

  nlohmann::json toJson() const;
};

struct LinkableBranches {
  bool alreadyLinked = false;
  std::vector<nlohmann::json> branches;  // {id, name, address}

  nlohmann::json toJson() const;
};

// The vendor's web portal: the environment's MAROVI_PORTAL_URL, else the build setting.
std::string portalBaseUrl();

class BranchLinking {
 public:
  // Told "account", "branch", "operator" and "sync", in this order, as sign-up proceeds.
  using StageListener = std::function<void(const std::string& stage)>;

  BranchLinking(CloudSession& cloud, LocalDb& db, SettingsStore& settings, SyncCycle& sync,
                Clock& clock)
      : cloud_(cloud), db_(db), settings_(settings), sync_(sync), clock_(clock) {}

  // Signs up, creates the account, a branch claimed by this device and its manager, records the
  // link and starts a sync cycle in the background.
  SignUpResult registerPharmacy(const SignUpRequest& request, const StageListener& onStage);
  LinkableBranches listLinkableBranches();
  // Claims a free branch (kBranchClaimedMessage when another device holds it,
  // kBranchMissingMessage when it is gone), records the link and pulls its operators.
  void claimBranch(const std::string& branchId);
  // As claimBranch, taking the branch whoever holds it.
  void forceClaimBranch(const std::string& branchId);
  // Creates a free branch of the signed-in user's account with an admin operator; returns its id.
  std::string createBranchWithManager(const std::string& name, const std::string& pin,
                                      const std::string& managerName = "Manager");
  // Releases the claim when the cloud is reachable, forgets the branch and account, signs out.
  void unlinkDevice();

 private:
  void requireLinked();
  nlohmann::json requireUser();
  std::optional<std::string> findOrCreateAccount(const nlohmann::json& user,
                                                 const std::string& name, bool waitBeforeRetry);
  void claim(const std::string& branchId, bool force);
  void recordLink(const nlohmann::json& branch, const std::optional<std::string>& accountName);
  // Creates the branch's administrator in the cloud and on the device; the cloud's message is
  // thrown unchanged for the caller to prefix.
  void addManager(const std::string& branchId, const std::string& name, const std::string& pin);
  void storeManagerLocally(const nlohmann::json& cloudOperator, const std::string& branchId,
                           const std::string& name, const std::string& pinHash);
  std::string nowText() const { return isoFromEpochMs(clock_.nowMs()); }

  CloudSession& cloud_;
  LocalDb& db_;
  SettingsStore& settings_;
  SyncCycle& sync_;
  Clock& clock_;
};

}  // namespace marovi
