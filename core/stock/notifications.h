// Notifications — the account's notifications from the cloud (`notifications`), kept locally for
// the alerts screen. This module owns how a cloud row becomes a local row, what the screen lists,
// and the one change the device makes to a notification: marking it read.
//
// Rows arrive only through the pull; the device never inserts or deletes one. A read mark is
// written together with its queue entry ("notifications", id, "patch", {"read": true}), so the
// pull spares the row until the push has set `read` in the cloud as well — a mark made offline
// is not undone by the next cycle, and the account's other devices learn of it from the cloud.
//
// Reads never fail (a failed read lists nothing); writes throw the database's error and leave
// nothing behind. Thread-safe, as LocalDb is.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/data/local_db.h"

namespace marovi {

// How many of the newest notifications the alerts screen reads.
inline constexpr int kListedNotifications = 50;

// The local record: the text columns as sent (missing ones null), `admin_only` and `read` as 1/0.
nlohmann::json notificationFromCloud(const nlohmann::json& cloudRow);

// Of the kListedNotifications newest rows (by `created_at`, newest first), those the reader may
// see: every one for an administrator, else only those with `admin_only` 0.
Rows listNotifications(LocalDb& db, bool forAdministrator);

// Marks a notification the reader may see as read and queues the mark for the cloud. Returns
// false, writing nothing, when there is no such row, the reader may not see it, or it is
// already read.
bool markNotificationRead(LocalDb& db, Clock& clock, const std::string& id, bool forAdministrator);

}  // namespace marovi
