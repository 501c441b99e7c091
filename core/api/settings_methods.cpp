/*
 * Registers the settings methods on the Api. Reading one key or several keys needs no access,
 * while writing a key needs the canEditSettings permission.
 */
#include "core/api/methods.h"

namespace marovi {

void registerSettingsMethods(Api& api, SettingsStore& settings) {
  api.add("settings.get", Access::none(), [&settings](const Args& a) -> Json {
    // A key with no stored value replies null, not an error.
    return settings.getSetting(a.text("key")).value_or(nullptr);
  });
  api.add("settings.getMany", Access::none(), [&settings](const Args& a) -> Json {
    Json found = Json::object();
    // Only the pairs that getSettings returns appear in the reply object.
    for (auto& [key, value] : settings.getSettings(a.texts("keys"))) found[key] = value;
    return found;
  });
  api.add("settings.set", Access::to(Permission::canEditSettings),
          [&settings](const Args& a) -> Json {
            settings.setSetting(a.text("key"), a.value("value"));
            return nullptr;
          });
}

}  // namespace marovi
