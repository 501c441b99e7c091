/*
 * Wraps SQLite's default VFS in one that forwards every file operation to it but charges each
 * write's byte count against a process-wide room counter, answering SQLITE_FULL when the room left
 * cannot cover it. The constructor copies the real VFS, enlarges the per-file size, swaps in its
 * own open and registers the copy as the default. Open lets the real VFS open into the space after
 * each wrapper header and installs the forwarding method table. The room and refusal counters are
 * atomics shared by all files.
 */
#include "core/testing/limited_disk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace marovi::testing {
namespace {

std::atomic<std::int64_t> room{LimitedDisk::kUnlimited};
std::atomic<int> refused{0};
// The VFS that was the default at construction; open forwards to it and the destructor restores
// it.
sqlite3_vfs* real = nullptr;
sqlite3_vfs limited;

// A file of the limited disk: SQLite's own file follows this header in the same allocation.
struct LimitedFile {
  sqlite3_file base;
  sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

LimitedFile* asLimited(sqlite3_file* file) { return reinterpret_cast<LimitedFile*>(file); }

// compare_exchange_weak reloads left on failure, so the room check repeats against the current
// value; unlimited room is never reduced. With room 100, a 60-byte write leaves 40 and a second
// one is refused and leaves 40, since a refused write takes no room.
int takeRoom(int amount) {
  std::int64_t left = room.load();
  do {
    if (left < amount) {
      ++refused;
      return SQLITE_FULL;
    }
  } while (!room.compare_exchange_weak(left, left == LimitedDisk::kUnlimited ? left : left - amount));
  return SQLITE_OK;
}

int fileClose(sqlite3_file* f) { return asLimited(f)->inner()->pMethods->xClose(asLimited(f)->inner()); }
int fileRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
  return asLimited(f)->inner()->pMethods->xRead(asLimited(f)->inner(), data, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  // Truncation and other calls give no room back: room counts bytes written only.
  if (int rc = takeRoom(amount); rc != SQLITE_OK) return rc;
  return asLimited(f)->inner()->pMethods->xWrite(asLimited(f)->inner(), data, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return asLimited(f)->inner()->pMethods->xTruncate(asLimited(f)->inner(), size);
}
int fileSync(sqlite3_file* f, int flags) { return asLimited(f)->inner()->pMethods->xSync(asLimited(f)->inner(), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
  return asLimited(f)->inner()->pMethods->xFileSize(asLimited(f)->inner(), size);
}
int fileLock(sqlite3_file* f, int level) { return asLimited(f)->inner()->pMethods->xLock(asLimited(f)->inner(), level); }
int fileUnlock(sqlite3_file* f, int level) {
  return asLimited(f)->inner()->pMethods->xUnlock(asLimited(f)->inner(), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* out) {
  return asLimited(f)->inner()->pMethods->xCheckReservedLock(asLimited(f)->inner(), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
  return asLimited(f)->inner()->pMethods->xFileControl(asLimited(f)->inner(), op, arg);
}
int fileSectorSize(sqlite3_file* f) { return asLimited(f)->inner()->pMethods->xSectorSize(asLimited(f)->inner()); }
int fileDeviceCharacteristics(sqlite3_file* f) {
  return asLimited(f)->inner()->pMethods->xDeviceCharacteristics(asLimited(f)->inner());
}
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return asLimited(f)->inner()->pMethods->xShmMap(asLimited(f)->inner(), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return asLimited(f)->inner()->pMethods->xShmLock(asLimited(f)->inner(), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) { asLimited(f)->inner()->pMethods->xShmBarrier(asLimited(f)->inner()); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
  return asLimited(f)->inner()->pMethods->xShmUnmap(asLimited(f)->inner(), deleteFlag);
}

// Memory-mapped access would bypass the counted writes; version 2 leaves it out.
const sqlite3_io_methods kMethods = {
    2,          fileClose,       fileRead,    fileWrite,      fileTruncate,  fileSync,
    fileSize,   fileLock,        fileUnlock,  fileCheckReservedLock, fileControl, fileSectorSize,
    fileDeviceCharacteristics,   fileShmMap,  fileShmLock,    fileShmBarrier, fileShmUnmap,
    nullptr,    nullptr,
};

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = asLimited(file);
  // Zeroing leaves the inner pMethods null unless the real open sets it.
  std::memset(wrapper->inner(), 0, real->szOsFile);
  int rc = real->xOpen(real, name, wrapper->inner(), flags, outFlags);
  // The wrapper mirrors the inner file: with methods set, SQLite closes through the forwarding
  // table; with none, the wrapper has none either.
  wrapper->base.pMethods = wrapper->inner()->pMethods ? &kMethods : nullptr;
  return rc;
}

}  // namespace

LimitedDisk::LimitedDisk() {
  real = sqlite3_vfs_find(nullptr);
  if (!real) throw std::runtime_error("no default SQLite VFS");
  limited = *real;
  limited.zName = "marovi-limited-disk";
  // Room for the header plus the real VFS's own file.
  limited.szOsFile = static_cast<int>(sizeof(LimitedFile)) + real->szOsFile;
  limited.xOpen = open;
  limited.pNext = nullptr;
  room = kUnlimited;
  refused = 0;
  // The second argument 1 makes this the default, so databases opened without naming a VFS go
  // through it.
  sqlite3_vfs_register(&limited, 1);
}

LimitedDisk::~LimitedDisk() {
  sqlite3_vfs_unregister(&limited);
  // Puts the saved VFS back as the default.
  sqlite3_vfs_register(real, 1);
}

void LimitedDisk::setRoom(std::int64_t bytes) {
  room = bytes;
  // Clearing refused makes refusedWrites count from this change.
  refused = 0;
}

int LimitedDisk::refusedWrites() const { return refused; }

}  // namespace marovi::testing
