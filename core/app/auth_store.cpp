/*
 * Holds the counter's operator session. load restores the stored operator at construction, and
 * every later change goes through change. change edits the state under mutex_, persists a reduced
 * record and hands the full state to the listener. Permissions come only from checkedRoleLocked,
 * which gives nothing until setOperator has run since start-up. A restored record therefore grants
 * nothing before checkSession re-reads it.
 */
#include "core/app/auth_store.h"

#include "core/app/operators.h"
#include "core/base/log.h"

namespace marovi {
namespace {

using nlohmann::json;

bool isAdminRole(const std::optional<json>& record) {
  // A missing or non-text role is not admin, and any text other than admin counts as operator in
  // checkedRoleLocked.
  return record && record->value("role", json()).is_string() && (*record)["role"] == "admin";
}

}  // namespace

AuthStore::AuthStore(KvStore& kv, OperatorReader readOperator, Listener onChange)
    : kv_(kv), readOperator_(std::move(readOperator)), onChange_(std::move(onChange)) {
  load();
}

void AuthStore::load() {
  auto stored = kv_.get(kAuthStorageKey);
  if (!stored) return;
  json record = json::parse(*stored, nullptr, false);
  // Only an object record with version exactly 0 is accepted; anything else leaves nobody held.
  if (!record.is_object() || record.value("version", json()) != json(0)) return;
  auto found = record.find("state");
  if (found == record.end() || !found->is_object()) return;
  const json& op = found->value("currentOperator", json());
  if (op.is_object()) state_.currentOperator = publicOperator(op);
}

std::optional<std::string> AuthStore::checkedRoleLocked() const {
  const auto& op = state_.currentOperator;
  if (!op || !state_.permissionsKnown) return std::nullopt;
  return isAdminRole(op) ? "admin" : "operator";
}

bool AuthStore::isSignedIn() const {
  std::lock_guard lock(mutex_);
  return checkedRoleLocked().has_value();
}

bool AuthStore::isAdmin() const {
  std::lock_guard lock(mutex_);
  return checkedRoleLocked() == "admin";
}

bool AuthStore::can(Permission permission) const {
  std::lock_guard lock(mutex_);
  return roleHas(checkedRoleLocked(), permission);
}

std::optional<std::string> AuthStore::operatorId() const {
  std::lock_guard lock(mutex_);
  if (!checkedRoleLocked()) return std::nullopt;
  const json id = state_.currentOperator->value("id", json());
  return id.is_string() ? std::optional<std::string>(id.get<std::string>()) : std::nullopt;
}

json AuthStore::stateLocked() const {
  const auto& op = state_.currentOperator;
  std::optional<std::string> role = checkedRoleLocked();
  return {{"currentOperator", op ? *op : json()},
          {"isAuthenticated", op.has_value()},
          {"isLoading", state_.isLoading},
          {"isAdmin", isAdminRole(op)},
          {"permissions", permissionsFor(role)}};
}

json AuthStore::state() const {
  std::lock_guard lock(mutex_);
  return stateLocked();
}

void AuthStore::change(const std::function<void(State&)>& edit) {
  // publishMutex_ is held across the edit, the write and the listener, so stored records and
  // events keep the order of the edits. mutex_ is released first, so readers do not wait on the
  // write.
  std::lock_guard publishing(publishMutex_);
  json now;
  {
    std::lock_guard lock(mutex_);
    edit(state_);
    now = stateLocked();
  }
  // isLoading and the permissions are not stored; they are rebuilt from defaults at start-up.
  json record = {{"state",
                  {{"currentOperator", now["currentOperator"]},
                   {"isAuthenticated", now["isAuthenticated"]},
                   {"isAdmin", now["isAdmin"]}}},
                 {"version", 0}};
  try {
    kv_.set(kAuthStorageKey, record.dump());
  } catch (const std::exception& error) {
    logger().error("Storing the operator session failed: {}", error.what());
  }
  if (onChange_) onChange_(now);
}

void AuthStore::setOperator(const std::optional<json>& record) {
  change([&](State& s) {
    s.currentOperator = record ? std::optional<json>(publicOperator(*record)) : std::nullopt;
    // Only here does permissionsKnown become true, so any sign-in or sign-out counts as checked.
    s.permissionsKnown = true;
    s.isLoading = false;
  });
}

void AuthStore::setLoading(bool loading) {
  change([&](State& s) { s.isLoading = loading; });
}

void AuthStore::logout() { setOperator(std::nullopt); }

json AuthStore::checkSession() {
  std::optional<json> stored;
  {
    std::lock_guard lock(mutex_);
    // The operator is copied under the lock and the lock is released before the reader runs.
    stored = state_.currentOperator;
  }
  try {
    const json id = stored ? stored->value("id", json()) : json();
    if (id.is_string() && !id.get<std::string>().empty()) {
      setOperator(readOperator_(id.get<std::string>()));
    } else {
      setOperator(std::nullopt);
    }
  } catch (const std::exception& error) {
    logger().error("Session check failed: {}", error.what());
    setOperator(std::nullopt);
  }
  // Every path above ended with setOperator, which also ends the loading state.
  return state();
}

}  // namespace marovi
