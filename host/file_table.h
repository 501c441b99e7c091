// FileTable — the user interface's files as the executable holds them, looked up by request
// path and served decompressed. A path that names no file falls back, in order, to the path
// followed by ".html", the path followed by "/index.html", and finally "/index.html", so every
// route of the single-page front end ("/inventory") loads the page itself.
//
// Thread safety: immutable after construction; `resolve` is safe from any thread.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/embedded_file.h"

namespace marovi::host {

// A file ready to send: the table path it was found under, its MIME type and its bytes.
struct ServedFile {
  std::string path;
  std::string_view mimeType;
  std::string body;

  // The Content-Type header value: the MIME type, with "; charset=utf-8" for text types.
  std::string contentType() const;
};

class FileTable {
 public:
  explicit FileTable(std::span<const EmbeddedFile> files);

  // The file for a request path (without query), after the fallbacks above. Empty only when
  // the table has no "/index.html" either. Throws marovi::Error when a file's bytes cannot be
  // decompressed (a broken build).
  std::optional<ServedFile> resolve(std::string_view requestPath) const;

  // The file stored under exactly this path, without fallbacks.
  const EmbeddedFile* find(std::string_view path) const;

 private:
  std::map<std::string, const EmbeddedFile*, std::less<>> byPath_;
};

// The table built into this executable from the user interface's build.
std::span<const EmbeddedFile> uiFiles();

}  // namespace marovi::host
