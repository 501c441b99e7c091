// marovi::Error — the one exception type of the core. An operation that fails with a message
// throws it; the message is shown to the user unchanged. `kind` says what went wrong so callers
// can react without reading the message; `status` carries the HTTP status when the failure came
// from the cloud or the portal, 0 otherwise.
#pragma once

#include <stdexcept>
#include <string>

namespace marovi {

enum class ErrorKind {
  Failed,        // anything else: a local write, an unexpected answer
  NotFound,      // the row or resource asked for does not exist
  Refused,       // the cloud or the portal answered with an error status
  NoNetwork,     // no answer came: no connection, a timeout, a cut transfer
  InvalidInput,  // the caller's parameters or the user's entry are not acceptable
  Permission,    // the signed-in operator (or nobody) may not do this
};

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, ErrorKind kind = ErrorKind::Failed, int status = 0)
      : std::runtime_error(message), kind_(kind), status_(status) {}
  // A failure answered by the cloud or the portal with an HTTP status.
  Error(const std::string& message, int status)
      : Error(message, status == 0 ? ErrorKind::Failed : ErrorKind::Refused, status) {}

  ErrorKind kind() const noexcept { return kind_; }
  int status() const noexcept { return status_; }

 private:
  ErrorKind kind_;
  int status_;
};

}  // namespace marovi
