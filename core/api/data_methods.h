// The Api methods of the local data store and the page's surroundings:
//   app.init {}                         -> null   opens the local database (failures are logged)
//   app.visibility {visible}            -> null   app.focus {} -> null   app.network {online} -> null
//   events.next {after, timeoutMs}      -> {events, last, missed}   (long poll, at most 30 s)
//   settings.get {key}                  -> the decoded value, or null
//   settings.getMany {keys: [..]}       -> {key: value} for the keys that are set
//   settings.set {key, value}           -> null
//   locale.get {}                       -> "en" | "sw"
//   locale.set {locale}                 -> null, and a "locale" event {locale}
//   data.clearAll {}                    -> null, and a "dataCleared" event; the device forgets its
//                                          cloud session and nobody stays signed in
#pragma once

#include "core/api/api.h"

namespace marovi {

class Core;

void registerDataMethods(Api& api, Core& core);

}  // namespace marovi
