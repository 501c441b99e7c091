// BarcodeDecoder — finds a barcode or QR code in one greyscale camera frame. The camera scanner
// uses it where the page has no barcode detection of its own. It looks for the scanner's seven
// formats only: "code_128", "code_39", "ean_13", "ean_8", "upc_a", "upc_e", "qr_code".
//
// A frame is width x height bytes, one grey level per pixel, rows top to bottom without padding.
// Frames are bounded (kMaxFrameWidth x kMaxFrameHeight) so a caller cannot make the core hold
// more than one full-HD frame per call.
//
// Thread safety: stateless; safe from any number of threads at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace marovi {

inline constexpr int kMaxFrameWidth = 1920;
inline constexpr int kMaxFrameHeight = 1080;

struct DecodedBarcode {
  std::string text;    // the code's content as decoded, unchanged
  std::string format;  // one of the seven format names above
};

// The byte count of a width x height frame. Throws marovi::Error (InvalidInput) when either side
// is below 1 or above the maximum.
std::size_t greyFrameSize(long long width, long long height);

// The first code found in the frame, or none. Throws marovi::Error (InvalidInput) when the size
// is out of bounds or `pixels` does not hold exactly width x height bytes.
std::optional<DecodedBarcode> decodeBarcode(int width, int height, std::string_view pixels);

}  // namespace marovi
