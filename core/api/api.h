// Api — the one dispatcher between the UI and the core. A table from method name ("area.verb",
// e.g. "settings.get") to a handler taking and returning JSON. Both transports of the host (the
// app scheme of the window and the loopback server of browser mode) call `call`.
//
// `call` never throws: a handler's marovi::Error (or any other exception) becomes
// {"error": {"message": <the error's text unchanged>}} (plus "status" when the error has one);
// success is {"result": <the handler's value>}. Register every method before the first call;
// after that `call` is safe from any number of threads at once.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace marovi {

using Json = nlohmann::json;

class Api {
 public:
  using Handler = std::function<Json(const Json& params)>;

  // Adds a method; a second registration of the same name is a programming error and throws.
  void add(const std::string& method, Handler handler);

  // Runs the method with its parameters (an object; null is read as {}).
  Json call(const std::string& method, const Json& params) const;

  // Parses a request body {"method": ..., "params": ...} and calls it; a malformed body answers
  // an error reply. Used by both transports so they parse alike.
  Json callRequest(const std::string& body) const;

 private:
  std::map<std::string, Handler> handlers_;
};

// Helpers for handlers: a required text / an optional value of the params object, with the
// error message a caller can act on.
std::string requireString(const Json& params, const char* name);

}  // namespace marovi
