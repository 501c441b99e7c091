// KvStore — the small persistent key-value store beside the database ("store.db" in the data
// folder, owner-only): the cloud session ("marovi_supabase_session", a secret that is never
// logged), the operator session ("marovi-pharmacy-storage") and the language ("marovi-locale").
// Each write is durable when it returns. Thread-safe.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace marovi {

class KvStore {
 public:
  static constexpr const char* kFileName = "store.db";

  // Opens (creating when missing) the store in the folder; an unreadable file is set aside like
  // the database. Throws marovi::Error when the folder cannot hold a store.
  explicit KvStore(const std::filesystem::path& dataDir);
  ~KvStore();
  KvStore(const KvStore&) = delete;
  KvStore& operator=(const KvStore&) = delete;

  // None when absent or when the store cannot be read (logged).
  std::optional<std::string> get(const std::string& key);
  // Throws marovi::Error with the engine's message when the value cannot be stored.
  void set(const std::string& key, const std::string& value);
  void remove(const std::string& key);
  // Removes every key.
  void clear();

 private:
  void exec(const char* sql, const std::string* first, const std::string* second);

  std::mutex mutex_;  // guards db_
  sqlite3* db_ = nullptr;
};

}  // namespace marovi
