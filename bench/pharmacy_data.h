// Generated pharmacy data for benchmarks: a catalogue of 500 products with 2,000 batches
// ("b1" to "b2000") and a long sales history,
// written straight into a database file through SQL so that even half a gigabyte takes seconds.
#pragma once

#include <cstdint>
#include <filesystem>

namespace marovi::bench {

// Fills the database in `dataDir` (created by LocalDb first) until its file is at least
// `targetBytes` large or it holds `maxSales` sales, whichever comes first. Returns the number of
// sales written.
std::int64_t fillPharmacyData(const std::filesystem::path& dataDir, std::int64_t targetBytes,
                              std::int64_t maxSales = INT64_MAX);

}  // namespace marovi::bench
