/*
 * Collects log messages in tests by adding a sink to the shared logger for as long as the
 * LogCapture lives. The sink keeps each message's payload text, and count searches those lines for
 * a substring.
 */
#include "core/testing/log_capture.h"

#include <algorithm>

#include "core/base/log.h"

namespace marovi::testing {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines() {
    // Copied under base_sink's mutex, the same one it holds around sink_it_.
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // Only the message text is kept, without level or formatting.
    lines_.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}

 private:
  std::vector<std::string> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  logger().sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
  auto& sinks = logger().sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::lines() const { return sink_->lines(); }

std::size_t LogCapture::count(const std::string& text) const {
  auto all = lines();
  // A line holding the text twice still counts once.
  return std::count_if(all.begin(), all.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace marovi::testing
