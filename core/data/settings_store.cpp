/*
 * Reads and writes rows of app_settings through LocalDb. Ordinary values pass through one JSON
 * encode on write (setSetting) and one lenient decode on read (decode); pull watermarks skip both
 * and are stored as raw ISO text. Every write goes through the same upsert, so each key holds one
 * row and a second write replaces the first.
 */
#include "core/data/settings_store.h"

namespace marovi {
namespace {

constexpr const char* kUpsert =
    "INSERT INTO app_settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
    "excluded.value";

// Parses with exceptions turned off, so a column that is not text and a text that is not JSON both
// give none instead of throwing.
std::optional<nlohmann::json> decode(const Row& row) {
  const auto& value = row["value"];
  if (!value.is_string()) return std::nullopt;
  auto decoded = nlohmann::json::parse(value.get<std::string>(), nullptr, false);
  if (decoded.is_discarded()) return std::nullopt;
  return decoded;
}

}  // namespace

std::optional<nlohmann::json> SettingsStore::getSetting(const std::string& key) {
  auto rows = db_.queryDb("SELECT value FROM app_settings WHERE key = ?", {key});
  if (rows.empty()) return std::nullopt;
  return decode(rows.front());
}

std::map<std::string, nlohmann::json> SettingsStore::getSettings(
    const std::vector<std::string>& keys) {
  std::map<std::string, nlohmann::json> found;
  if (keys.empty()) return found;
  // One placeholder per key: three keys build "IN (?, ?, ?)".
  std::string sql = "SELECT key, value FROM app_settings WHERE key IN (";
  Params params;
  for (const auto& key : keys) {
    sql += params.empty() ? "?" : ", ?";
    params.emplace_back(key);
  }
  sql += ")";
  for (const auto& row : db_.queryDb(sql, params)) {
    // Rows whose value fails to decode are left out, just like absent keys.
    if (auto value = decode(row)) found[row["key"].get<std::string>()] = *value;
  }
  return found;
}

void SettingsStore::setSetting(const std::string& key, const nlohmann::json& value) {
  db_.writeDb(kUpsert, {key, value.dump()});
}

std::optional<std::string> SettingsStore::getText(const std::string& key) {
  auto value = getSetting(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::string SettingsStore::pullWatermark(const std::string& branchId, const std::string& table) {
  // For branch "b1" and table "orders" the keys are "last_pull_b1" and "last_pull_b1_orders", and
  // both are read in one query.
  std::string branchKey = kLastPullPrefix + branchId;
  std::string tableKey = branchKey + "_" + table;
  std::optional<std::string> branchMark;
  for (const auto& row : db_.queryDb("SELECT key, value FROM app_settings WHERE key IN (?, ?)",
                                     {tableKey, branchKey})) {
    if (!row["value"].is_string()) continue;
    // The table's own mark wins whatever the row order; the branch mark is kept only as the
    // fallback. Values are taken as raw text, not decoded, matching what setPullWatermark writes.
    if (row["key"] == tableKey) return row["value"].get<std::string>();
    branchMark = row["value"].get<std::string>();
  }
  return branchMark.value_or(kEpochWatermark);
}

void SettingsStore::setPullWatermark(const std::string& branchId, const std::string& table,
                                     const std::string& iso) {
  db_.writeDb(kUpsert, {kLastPullPrefix + branchId + "_" + table, iso});
}

void SettingsStore::removeLinkKeys() {
  db_.writeDb("DELETE FROM app_settings WHERE key IN ('branch_id', 'account_id')");
}

}  // namespace marovi
