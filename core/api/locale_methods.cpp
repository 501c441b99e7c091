/*
 * Registers reading and writing the stored locale; each write is announced on the bus with the
 * same text, so pollers see the change.
 */
#include "core/api/methods.h"
#include "core/app/locale_store.h"

namespace marovi {

void registerLocaleMethods(Api& api, KvStore& kv, EventBus& events) {
  api.add("locale.get", Access::none(), [&kv](const Args&) -> Json { return readLocale(kv); });
  api.add("locale.set", Access::none(), [&kv, &events](const Args& a) -> Json {
    std::string locale = a.text("locale");
    writeLocale(kv, locale);
    events.publish("locale", {{"locale", locale}});
    return nullptr;
  });
}

}  // namespace marovi
