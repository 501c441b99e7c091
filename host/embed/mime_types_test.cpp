/*
 * Checks mimeTypeFor on the kinds of files the user interface build produces, including mixed-case
 * extensions. It also checks that names without a known extension get application/octet-stream.
 */
#include "host/embed/mime_types.h"

#include <gtest/gtest.h>

namespace marovi::host {
namespace {

TEST(MimeTypes, FollowTheExtensionOfTheFileName) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-Dk3f9.js", "text/javascript"},
      {"/assets/index-a1.css", "text/css"},
      {"/fonts/material-symbols-outlined.woff2", "font/woff2"},
      {"/logo.png", "image/png"},
      {"/sql-wasm.wasm", "application/wasm"},
      {"/icons/LOGO.SVG", "image/svg+xml"},
      {"/photo.JPeG", "image/jpeg"},
  };
  for (const auto& c : cases) EXPECT_EQ(mimeTypeFor(c.path), c.type) << c.path;
}

TEST(MimeTypes, UnknownOrMissingExtensionIsOctetStream) {
  // A dot in a folder name ("/v1.2/README", "/dir.d/file") does not count as an extension, and
  // neither does the leading dot of "/.hidden".
  for (const char* path : {"/LICENSE", "/data.bin", "/v1.2/README", "/.hidden", "/dir.d/file"}) {
    EXPECT_EQ(mimeTypeFor(path), "application/octet-stream") << path;
  }
}

}  // namespace
}  // namespace marovi::host
