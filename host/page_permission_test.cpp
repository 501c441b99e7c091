/*
 * Table-driven check of grantsPermission: each case pairs a page address and a requested access
 * with the expected decision, and the loop compares them.
 */
#include "host/page_permission.h"

#include <gtest/gtest.h>

namespace marovi::host {
namespace {

TEST(PagePermission, OnlyTheAppsOwnPageGetsTheCameraAndNothingElse) {
  struct Case {
    const char* pageUri;
    RequestedAccess access;
    bool granted;
  };
  const Case cases[] = {
      {"marovi://app/pos", RequestedAccess::CameraOnly, true},
      {"marovi://app/", RequestedAccess::CameraOnly, true},
      {"marovi://app/pos", RequestedAccess::Other, false},
      {"marovi://app.evil.example/", RequestedAccess::CameraOnly, false},
      {"marovi://application/", RequestedAccess::CameraOnly, false},
      {"marovi://other/", RequestedAccess::CameraOnly, false},
      {"https://app/", RequestedAccess::CameraOnly, false},
      {"about:blank", RequestedAccess::CameraOnly, false},
      {"data:text/html,x", RequestedAccess::CameraOnly, false},
      {"", RequestedAccess::CameraOnly, false},
  };
  for (const auto& c : cases) {
    // Streaming the address names the failing case in the output.
    EXPECT_EQ(grantsPermission(c.pageUri, c.access), c.granted) << c.pageUri;
  }
}

}  // namespace
}  // namespace marovi::host
