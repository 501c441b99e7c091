// MIME types of the files the user interface build produces, chosen by file-name extension.
// Pure function; safe from any thread.
#pragma once

#include <string_view>

namespace marovi::host {

// The MIME type for a path ("/assets/app-1a2b.js" -> "text/javascript"); extensions compare
// case-insensitively; an unknown or missing extension gives "application/octet-stream".
std::string_view mimeTypeFor(std::string_view path);

}  // namespace marovi::host
