// Notifications — the account's notifications from the cloud (`notifications`), kept locally for
// the alerts screen. This module owns how a cloud row becomes a local row. Pure functions, safe
// from any thread.
#pragma once

#include <nlohmann/json.hpp>

namespace marovi {

// The local record: the text columns as sent (missing ones null), `admin_only` and `read` as 1/0.
nlohmann::json notificationFromCloud(const nlohmann::json& cloudRow);

}  // namespace marovi
