// FakeDeviceTest — a test fixture holding one device's stores on a fresh temporary data folder,
// with a fake clock and a fake network, for tests of what links the device to the cloud.
#pragma once

#include <gtest/gtest.h>

#include "core/data/kv_store.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/testing/fake_clock.h"
#include "core/testing/fake_http.h"
#include "core/testing/temp_dir.h"

namespace marovi::testing {

class FakeDeviceTest : public ::testing::Test {
 protected:
  TempDir dir_;
  LocalDb db_{dir_.path()};
  KvStore kv_{dir_.path()};
  SettingsStore settings_{db_};
  FakeClock clock_;
  FakeHttp http_;
};

}  // namespace marovi::testing
