// SettingsStore — the device's key-value settings in the local table `app_settings`. Values are
// stored as their JSON encoding, encoded exactly once ("\"2025-01-31T08:05:09.123Z\"" for a
// text), except the pull watermarks ("last_pull_" + branch id + "_" + table), which are plain
// ISO texts.
// Reads never fail (a missing row, a failed read or an undecodable value give none); writes throw
// the database's error and keep the previous value. Thread-safe, as LocalDb is.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/local_db.h"

namespace marovi {

class SettingsStore {
 public:
  static constexpr const char* kLastPullPrefix = "last_pull_";
  static constexpr const char* kEpochWatermark = "1970-01-01T00:00:00Z";

  explicit SettingsStore(LocalDb& db) : db_(db) {}

  std::optional<nlohmann::json> getSetting(const std::string& key);
  // The keys that are set, each decoded; absent keys are left out.
  std::map<std::string, nlohmann::json> getSettings(const std::vector<std::string>& keys);
  void setSetting(const std::string& key, const nlohmann::json& value);

  // A text setting: none when absent or not a text.
  std::optional<std::string> getText(const std::string& key);

  // The branch this device works for, none when unset or unreadable.
  std::optional<std::string> branchId() { return getText("branch_id"); }

  // Pull watermark of one table of a branch. A table without a mark of its own yet reads the
  // branch's single mark that earlier versions kept ("last_pull_" + branch id), so an upgraded
  // device does not fetch everything again; "1970-01-01T00:00:00Z" when neither is set.
  std::string pullWatermark(const std::string& branchId, const std::string& table);
  void setPullWatermark(const std::string& branchId, const std::string& table,
                        const std::string& iso);

  // Forgets the branch and account link, keeping every other setting.
  void removeLinkKeys();

 private:
  LocalDb& db_;
};

}  // namespace marovi
