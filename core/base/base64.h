// Base64 text (RFC 4648, the standard alphabet with "=" padding) to bytes, as the page's
// btoa() writes it. Safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marovi {

// The bytes the text encodes, or none when it is not well-formed base64 (a length that is not a
// multiple of four, a character outside the alphabet, misplaced padding).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace marovi
