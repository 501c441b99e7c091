/*
 * Checks the proposed file name: directory parts are dropped, and an empty result falls back to
 * "download".
 */
#include "host/download_dialog.h"

#include <gtest/gtest.h>

namespace marovi::host {
namespace {

TEST(DownloadDialog, ProposesTheLastPartOfTheSuggestedName) {
  const std::pair<const char*, const char*> cases[] = {
      {"marovi-export-2025-03-01.json", "marovi-export-2025-03-01.json"},
      {"../../etc/report.csv", "report.csv"},
      {"folder/", "download"},
      {"", "download"},
  };
  // The "../../etc/report.csv" row shows that relative directory parts never reach the dialog;
  // only the last component does.
  for (const auto& [suggested, proposed] : cases) {
    EXPECT_EQ(proposedDownloadName(suggested), proposed) << suggested;
  }
}

}  // namespace
}  // namespace marovi::host
