// AuthStore — the operator signed in at the counter (at most one), whether they are an
// administrator, and the permissions that follow from the role. The record
// "marovi-pharmacy-storage" in the key-value store ({"state": {currentOperator, isAuthenticated,
// isAdmin}, "version": 0}) is written on every change and read at construction, so the operator
// survives a restart; `checkSession` then re-reads the operator from the `operators` table, so a
// removed operator is signed out and a changed name or role takes effect.
//
// The operator held here never carries the PIN hash. Every change is handed to the listener given
// at construction (the Core publishes it as the "session" event).
//
// Thread-safe: the state is guarded by one mutex; the listener and the key-value write run outside
// it in the order of the changes. Concurrent checks each end with what they read; the last wins.
#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/app/permissions.h"
#include "core/data/kv_store.h"

namespace marovi {

inline constexpr const char* kAuthStorageKey = "marovi-pharmacy-storage";

class AuthStore {
 public:
  using Listener = std::function<void(const nlohmann::json& state)>;
  // Reads an operator record by id (none when there is no such row); may throw when the read
  // fails. The Core passes `fetchOperator` on its database.
  using OperatorReader = std::function<std::optional<nlohmann::json>(const std::string& id)>;

  // Loads the persisted record; an unreadable one, or one of another version, leaves nobody
  // signed in. `isLoading` starts true and permissions all false until the first check.
  AuthStore(KvStore& kv, OperatorReader readOperator, Listener onChange = {});

  // {currentOperator (record or null), isAuthenticated, isLoading, isAdmin, permissions}.
  nlohmann::json state() const;

  // What the core's own checks rely on. Each is false until the operator held has been checked
  // against the table since start-up, so a removed or demoted operator's stored record grants
  // nothing.
  bool isSignedIn() const;
  bool isAdmin() const;
  bool can(Permission permission) const;
  // The checked operator's id, none when nobody is signed in.
  std::optional<std::string> operatorId() const;

  // Signs the operator in (its PIN hash is dropped), or nobody with none; loading ends.
  void setOperator(const std::optional<nlohmann::json>& record);
  void setLoading(bool loading);
  // Nobody signed in; the cloud session, the branch link and every table stay untouched.
  void logout();

  // Re-reads the stored operator by id and signs in what was found (or nobody). A failed read is
  // logged as "Session check failed:" and signs the operator out. Never throws; gives the state.
  nlohmann::json checkSession();

 private:
  struct State {
    std::optional<nlohmann::json> currentOperator;
    bool isLoading = true;
    bool permissionsKnown = false;  // false after a restart until the first check
  };

  void load();
  void change(const std::function<void(State&)>& edit);
  nlohmann::json stateLocked() const;
  // The signed-in operator's role once checked ("admin" or "operator"), else none.
  std::optional<std::string> checkedRoleLocked() const;

  KvStore& kv_;
  OperatorReader readOperator_;
  Listener onChange_;
  mutable std::mutex mutex_;  // guards state_
  std::mutex publishMutex_;   // keeps stored records and events in the order of the changes
  State state_;
};

}  // namespace marovi
