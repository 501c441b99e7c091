// marovi::Error — the one exception type of the core. An operation that fails with a message
// throws it; the message is shown to the user unchanged. `status` carries the HTTP status when the
// failure came from the cloud or the portal, 0 otherwise.
#pragma once

#include <stdexcept>
#include <string>

namespace marovi {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int status = 0)
      : std::runtime_error(message), status_(status) {}
  int status() const noexcept { return status_; }

 private:
  int status_;
};

}  // namespace marovi
