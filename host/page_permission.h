// Which permission requests of a page the window grants: the camera, for video alone, asked by
// the app's own page (the barcode scanner). Microphone, screen capture, device lists,
// notifications, location and every request of another page are refused.
// Pure functions; safe from any thread.
#pragma once

#include <string_view>

namespace marovi::host {

// What a page asks for, as far as the decision needs to know.
enum class RequestedAccess {
  CameraOnly,  // a capture request for video and no audio
  Other,       // anything else
};

// True when a page showing `pageUri` gets `access`.
bool grantsPermission(std::string_view pageUri, RequestedAccess access);

}  // namespace marovi::host
