// Api — the one dispatcher between the UI and the core. A table from method name ("area.verb",
// e.g. "settings.get") to a handler taking the call's parameters and returning JSON. Both
// transports of the host (the app scheme of the window and the loopback server of browser mode)
// call `call`.
//
// Every method is registered with the access it needs: none, a signed-in operator, an
// administrator, or a named permission of the operator session. The dispatcher checks it before
// the handler runs and refuses with a Permission error; the page's guards only help the user.
//
// `call` never throws: a handler's marovi::Error (or any other exception) becomes
// {"error": {"message": <the error's text unchanged>}} (plus "status" when the error has one);
// success is {"result": <the handler's value>}. Register every method before the first call;
// after that `call` is safe from any number of threads at once.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/args.h"
#include "core/app/auth_store.h"

namespace marovi {

using Json = nlohmann::json;

// What a method needs of the operator session.
class Access {
 public:
  enum class Level { None, SignedIn, Admin, Named };

  static Access none() { return Access(Level::None); }
  static Access signedIn() { return Access(Level::SignedIn); }
  static Access admin() { return Access(Level::Admin); }
  static Access to(Permission permission) { return Access(Level::Named, permission); }

  Level level() const { return level_; }
  // The refusal message for this session, none when the session may call the method.
  std::optional<std::string> refusal(const AuthStore* session) const;

 private:
  explicit Access(Level level, Permission permission = Permission::canViewMarket)
      : level_(level), permission_(permission) {}

  Level level_;
  Permission permission_;
};

inline constexpr const char* kSignInFirstMessage = "Please sign in first.";
inline constexpr const char* kAdminOnlyMessage = "Only an administrator can do this.";
inline constexpr const char* kNoPermissionMessage = "You do not have permission to do this.";

class Api {
 public:
  using Handler = std::function<Json(const Args& args)>;

  // `session` is what access checks read; without one, only methods that need nothing run.
  explicit Api(const AuthStore* session = nullptr) : session_(session) {}

  // Adds a method; a second registration of the same name is a programming error and throws.
  void add(const std::string& method, Access access, Handler handler);

  // Runs the method with its parameters (an object; null is read as {}).
  Json call(const std::string& method, const Json& params) const;

  // Parses a request body {"method": ..., "params": ...} and calls it; a malformed body answers
  // an error reply. Used by both transports so they parse alike.
  Json callRequest(const std::string& body) const;

  // Every registered method with its access, by name.
  std::vector<std::pair<std::string, Access>> methods() const;

 private:
  struct Entry {
    Access access;
    Handler handler;
  };

  const AuthStore* session_;
  std::map<std::string, Entry> handlers_;
};

}  // namespace marovi
