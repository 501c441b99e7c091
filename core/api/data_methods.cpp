#include "core/api/methods.h"
#include "core/app/data_export.h"
#include "core/data/local_data.h"

namespace marovi {

void registerDataMethods(Api& api, LocalDb& db, KvStore& kv, Clock& clock, CloudSession& cloud,
                         AuthStore& session, EventBus& events) {
  api.add("data.clearAll", Access::to(Permission::canEditSettings),
          [&db, &kv, &cloud, &session, &events](const Args&) -> Json {
            clearAllLocalData(db, kv);
            // What the process still holds of the old data goes too: it is a new device now. The
            // cloud is not told, so the account's other devices stay signed in.
            cloud.forgetSession();
            session.logout();
            events.publish("dataCleared", Json::object());
            return nullptr;
          });
  api.add("data.export", Access::signedIn(), [&db, &clock](const Args&) -> Json {
    return {{"fileName", exportFileName(clock.nowMs())},
            {"mimeType", "application/json"},
            {"text", exportDocumentText(db)}};
  });
}

}  // namespace marovi
