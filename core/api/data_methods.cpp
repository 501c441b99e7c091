#include "core/api/data_methods.h"

#include <algorithm>

#include "core/api/core.h"
#include "core/app/locale_store.h"
#include "core/app/operators.h"
#include "core/base/error.h"
#include "core/data/local_data.h"

namespace marovi {
namespace {

constexpr int kLongestPollMs = 30000;

bool requireBool(const Json& params, const char* name) {
  auto found = params.find(name);
  if (found == params.end() || !found->is_boolean()) {
    throw Error(std::string("Missing true/false parameter: ") + name);
  }
  return found->get<bool>();
}

}  // namespace

void registerDataMethods(Api& api, Core& core) {
  api.add("app.init", [&core](const Json&) -> Json {
    core.db().initDb();
    return nullptr;
  });
  // Whether the device may go to sign-in: it has a store name, a linked branch and an operator of
  // that branch. Otherwise it belongs to onboarding.
  api.add("app.readiness", [&core](const Json&) -> Json {
    auto branchId = core.settings().getText("branch_id");
    bool hasName = core.settings().getSetting("centre_name").value_or(nullptr) != nullptr;
    bool hasOperators = branchId && !fetchOperators(core.db(), *branchId).empty();
    return {{"ready", hasName && branchId && hasOperators},
            {"branchId", branchId ? Json(*branchId) : Json(nullptr)},
            {"hasOperators", hasOperators}};
  });
  api.add("app.visibility", [&core](const Json& p) -> Json {
    core.signals().reportVisibility(requireBool(p, "visible"));
    return nullptr;
  });
  api.add("app.focus", [&core](const Json&) -> Json {
    core.signals().reportFocus();
    return nullptr;
  });
  api.add("app.network", [&core](const Json& p) -> Json {
    core.signals().reportNetwork(requireBool(p, "online"));
    return nullptr;
  });
  api.add("events.next", [&core](const Json& p) -> Json {
    auto after = p.value("after", std::uint64_t{0});
    int timeoutMs = std::clamp(p.value("timeoutMs", 25000), 0, kLongestPollMs);
    return core.events().next(after, timeoutMs);
  });
  api.add("settings.get", [&core](const Json& p) -> Json {
    return core.settings().getSetting(requireString(p, "key")).value_or(nullptr);
  });
  api.add("settings.getMany", [&core](const Json& p) -> Json {
    auto keys = p.value("keys", std::vector<std::string>{});
    Json found = Json::object();
    for (auto& [key, value] : core.settings().getSettings(keys)) found[key] = value;
    return found;
  });
  api.add("settings.set", [&core](const Json& p) -> Json {
    core.settings().setSetting(requireString(p, "key"), p.value("value", Json(nullptr)));
    return nullptr;
  });
  api.add("locale.get", [&core](const Json&) -> Json { return readLocale(core.kv()); });
  api.add("locale.set", [&core](const Json& p) -> Json {
    std::string locale = requireString(p, "locale");
    writeLocale(core.kv(), locale);
    core.events().publish("locale", {{"locale", locale}});
    return nullptr;
  });
  api.add("data.clearAll", [&core](const Json&) -> Json {
    clearAllLocalData(core.db(), core.kv());
    // What the process still holds of the old data goes too: it is a new device now. The cloud
    // is not told, so the account's other devices stay signed in.
    core.cloud().forgetSession();
    core.auth().logout();
    core.events().publish("dataCleared", Json::object());
    return nullptr;
  });
}

}  // namespace marovi
