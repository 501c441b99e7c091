// One file of the user interface compiled into the executable: its path as the page requests
// it ("/index.html"), its MIME type and its brotli-compressed bytes. Tables of these are written
// by the build tool in host/embed/ and looked up through FileTable.
#pragma once

#include <cstddef>
#include <string_view>

namespace marovi::host {

struct EmbeddedFile {
  std::string_view path;
  std::string_view mimeType;
  const unsigned char* compressed;
  std::size_t compressedSize;
};

}  // namespace marovi::host
