/*
 * Registers listing and marking notifications; both calls pass along whether the signed-in
 * operator is an administrator.
 */
#include "core/api/methods.h"
#include "core/stock/notifications.h"

namespace marovi {

void registerNotificationsMethods(Api& api, LocalDb& db, Clock& clock, AuthStore& session,
                                  std::function<void()> afterMark) {
  api.add("notifications.list", Access::signedIn(), [&db, &session](const Args&) -> Json {
    return listNotifications(db, session.isAdmin());
  });
  api.add("notifications.markRead", Access::signedIn(),
          [&db, &clock, &session, afterMark](const Args& a) -> Json {
            bool marked = markNotificationRead(db, clock, a.text("id"), session.isAdmin());
            // afterMark runs only when a notification actually changed, so marking an already-read
            // one calls nothing.
            if (marked) afterMark();
            return marked;
          });
}

}  // namespace marovi
