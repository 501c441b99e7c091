// Generated pharmacy data for benchmarks: a catalogue of products ("p1" ...) with batches ("b1"
// ...) of branch "branch" and a long history of sales of up to five lines, written straight into
// a database file through SQL so that even half a gigabyte takes seconds.
#pragma once

#include <cstdint>
#include <filesystem>

namespace marovi::bench {

struct PharmacyShape {
  int products = 500;
  int batches = 2000;
  int saleIntervalSeconds = 60;  // sale i is stamped 2023-11-14T22:13:20Z + i intervals
  int linesPerSale = 5;
};

// Fills the database in `dataDir` (created by LocalDb first) until its file is at least
// `targetBytes` large or it holds `maxSales` sales, whichever comes first. Returns the number of
// sales written.
std::int64_t fillPharmacyData(const std::filesystem::path& dataDir, std::int64_t targetBytes,
                              std::int64_t maxSales = INT64_MAX, PharmacyShape shape = {});

}  // namespace marovi::bench
