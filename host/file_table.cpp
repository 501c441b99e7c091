/*
 * Serves the embedded user interface files. The constructor indexes the table by path, resolve
 * tries the request path and its fallbacks through find, and the first match is
 * brotli-decompressed into a ServedFile. The index holds pointers into the caller's span, so the
 * embedded table must outlive the FileTable.
 */
#include "host/file_table.h"

#include <brotli/decode.h>

#include <memory>

#include "core/base/error.h"

namespace marovi::host {
namespace {

std::string decompress(const EmbeddedFile& file) {
  std::string out;
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) throw Error("Cannot create a brotli decoder");
  const uint8_t* next = file.compressed;
  std::size_t available = file.compressedSize;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each pass writes at most 64 KiB. NEEDS_MORE_OUTPUT loops again, and any other result ends the
  // loop. Because all input is given up front, NEEDS_MORE_INPUT means truncated data, and it is
  // reported as corrupt below.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t chunk[64 * 1024];
    uint8_t* outNext = chunk;
    std::size_t outAvailable = sizeof chunk;
    result = BrotliDecoderDecompressStream(decoder.get(), &available, &next, &outAvailable,
                                           &outNext, nullptr);
    // Only the bytes actually written are appended: the buffer size minus the space left free.
    out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - outAvailable);
  }
  if (result != BROTLI_DECODER_RESULT_SUCCESS) {
    throw Error("Embedded file " + std::string(file.path) + " is corrupt");
  }
  return out;
}

}  // namespace

std::string ServedFile::contentType() const {
  std::string type(mimeType);
  // The build writes UTF-8; saying so keeps browsers from guessing.
  if (type.starts_with("text/") || type == "application/json" || type == "image/svg+xml") {
    type += "; charset=utf-8";
  }
  return type;
}

FileTable::FileTable(std::span<const EmbeddedFile> files) {
  // A duplicate path keeps its first entry, because emplace does not replace an existing key.
  for (const auto& file : files) byPath_.emplace(std::string(file.path), &file);
}

const EmbeddedFile* FileTable::find(std::string_view path) const {
  // The std::less<> comparator lets a string_view be looked up without building a std::string.
  auto found = byPath_.find(path);
  return found == byPath_.end() ? nullptr : found->second;
}

std::optional<ServedFile> FileTable::resolve(std::string_view requestPath) const {
  std::string path(requestPath);
  // Adds the leading slash, so "inventory" and "" resolve as "/inventory" and "/".
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  // "/reports/" names the same folder as "/reports" when "/index.html" is appended.
  std::string folder = path;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();

  // Example: "/inventory" tries "/inventory", "/inventory.html", "/inventory/index.html" and then
  // "/index.html". For "/", the folder becomes empty, so the third try is "/index.html".
  for (const std::string& candidate :
       {path, path + ".html", folder + "/index.html", std::string("/index.html")}) {
    if (const EmbeddedFile* file = find(candidate)) {
      // The result carries the matching candidate's path, not the request path; mimeType still
      // views the table's storage.
      return ServedFile{candidate, file->mimeType, decompress(*file)};
    }
  }
  return std::nullopt;
}

}  // namespace marovi::host
