// LimitedDisk — a disk that runs out of room, for tests: while it lives, every SQLite file opened
// through the default VFS is written through it, and writes beyond the room left fail with
// SQLITE_FULL as a full file system would. Room is counted in bytes written, whatever the file.
// Not thread-safe to construct or destroy while a database is open; `setRoom` is safe anywhere.
#pragma once

#include <cstdint>
#include <limits>

namespace marovi::testing {

class LimitedDisk {
 public:
  static constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();

  LimitedDisk();  // registers itself as SQLite's default VFS, with unlimited room
  ~LimitedDisk();
  LimitedDisk(const LimitedDisk&) = delete;
  LimitedDisk& operator=(const LimitedDisk&) = delete;

  void setRoom(std::int64_t bytes);
  // Writes refused since the room last changed.
  int refusedWrites() const;
};

}  // namespace marovi::testing
