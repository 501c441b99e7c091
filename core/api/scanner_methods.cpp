/*
 * Registers scanner.decode for signed-in operators. It takes a grey camera frame's width, height
 * and base64 pixels, checks the text's length against the frame size, and decodes the base64. It
 * then looks for a barcode and returns its text and format, or null when none is found.
 */
#include "core/api/methods.h"
#include "core/base/base64.h"
#include "core/base/error.h"
#include "core/sell/barcode_decoder.h"

namespace marovi {

void registerScannerMethods(Api& api) {
  api.add("scanner.decode", Access::signedIn(), [](const Args& a) -> Json {
    const std::int64_t width = a.integer("width");
    const std::int64_t height = a.integer("height");
    const std::string encoded = a.text("pixels");
    // Sizes first: an oversized frame is refused before anything is decoded.
    const std::size_t bytes = greyFrameSize(width, height);
    // Base64 with padding uses 4 characters for each started group of 3 bytes, so a 16-byte frame
    // must arrive as (16 + 2) / 3 * 4 = 24 characters.
    if (encoded.size() != (bytes + 2) / 3 * 4) {
      throw Error("The camera frame's pixels do not match its size.", ErrorKind::InvalidInput);
    }
    const auto pixels = base64Decode(encoded);
    if (!pixels) throw Error("The camera frame's pixels are not base64.", ErrorKind::InvalidInput);
    const auto found = decodeBarcode(static_cast<int>(width), static_cast<int>(height), *pixels);
    if (!found) return nullptr;
    return {{"text", found->text}, {"format", found->format}};
  });
}

}  // namespace marovi
