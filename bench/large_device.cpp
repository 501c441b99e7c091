// Prepares the data folder of a device with a large stock, ready to sign in without a cloud: the
// pharmacy data of pharmacy_data.h, the branch "branch" set as linked, a store name and one
// administrator "Manager" with PIN 1234. The browser measurements in bench/ui start marovi-pos on
// such a folder.
//
//   marovi_large_device <data folder> [products] [batches] [sales]
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "bench/pharmacy_data.h"
#include "core/app/operators.h"
#include "core/base/clock.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: marovi_large_device <data folder> [products] [batches] [sales]\n";
    return 2;
  }
  std::filesystem::path dataDir = argv[1];
  marovi::bench::PharmacyShape shape{20000, 50000};
  if (argc > 2) shape.products = std::atoi(argv[2]);
  if (argc > 3) shape.batches = std::atoi(argv[3]);
  std::int64_t sales = argc > 4 ? std::atoll(argv[4]) : 0;
  try {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    marovi::bench::fillPharmacyData(dataDir, INT64_MAX, sales, shape);
    marovi::LocalDb db(dataDir);
    db.initDb();
    marovi::SettingsStore settings(db);
    settings.setSetting("branch_id", "branch");
    settings.setSetting("centre_name", "Benchmark Pharmacy");
    marovi::createOperator(db, marovi::systemClock(), "branch", "Manager", "1234", "admin");
  } catch (const std::exception& failure) {
    std::cerr << "marovi_large_device: " << failure.what() << "\n";
    return 1;
  }
  std::cout << dataDir.string() << "\n";
  return 0;
}
