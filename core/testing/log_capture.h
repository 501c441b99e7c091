// LogCapture — records the lines the program's logger writes while it exists, so a test can
// check that a failure was reported.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

namespace marovi::testing {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();

  std::vector<std::string> lines() const;
  // Lines that contain the text.
  std::size_t count(const std::string& text) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace marovi::testing
