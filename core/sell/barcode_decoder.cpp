/*
 * Checks a greyscale frame's size and asks ZXing to search it for the seven scanner formats,
 * turning the result into the format names of kFormats. kFormats serves both directions:
 * scannedFormats ORs its formats into the request, and formatName maps the format found back to
 * its name.
 */
#include "core/sell/barcode_decoder.h"

#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <utility>

#include "core/base/error.h"

namespace marovi {
namespace {

constexpr std::pair<ZXing::BarcodeFormat, const char*> kFormats[] = {
    {ZXing::BarcodeFormat::Code128, "code_128"}, {ZXing::BarcodeFormat::Code39, "code_39"},
    {ZXing::BarcodeFormat::EAN13, "ean_13"},     {ZXing::BarcodeFormat::EAN8, "ean_8"},
    {ZXing::BarcodeFormat::UPCA, "upc_a"},       {ZXing::BarcodeFormat::UPCE, "upc_e"},
    {ZXing::BarcodeFormat::QRCode, "qr_code"},
};

ZXing::BarcodeFormats scannedFormats() {
  ZXing::BarcodeFormats formats;
  for (const auto& [format, name] : kFormats) formats |= format;
  return formats;
}

const char* formatName(ZXing::BarcodeFormat format) {
  for (const auto& [known, name] : kFormats) {
    if (known == format) return name;
  }
  return "";  // not reached: the reader only returns the formats it was asked for
}

}  // namespace

std::size_t greyFrameSize(long long width, long long height) {
  // The bounds are checked before multiplying, so the largest product is 1920 x 1080 = 2,073,600
  // bytes.
  if (width < 1 || height < 1 || width > kMaxFrameWidth || height > kMaxFrameHeight) {
    throw Error("A camera frame must be between 1x1 and " + std::to_string(kMaxFrameWidth) + "x" +
                    std::to_string(kMaxFrameHeight) + " pixels.",
                ErrorKind::InvalidInput);
  }
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::optional<DecodedBarcode> decodeBarcode(int width, int height, std::string_view pixels) {
  // The size is checked before the view is built, because ZXing reads width x height bytes from
  // pixels.
  if (pixels.size() != greyFrameSize(width, height)) {
    throw Error("A " + std::to_string(width) + "x" + std::to_string(height) +
                    " camera frame needs one grey byte per pixel.",
                ErrorKind::InvalidInput);
  }
  // Lum means one luminance byte per pixel.
  const ZXing::ImageView image(reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                               ZXing::ImageFormat::Lum);
  const ZXing::Result result =
      ZXing::ReadBarcode(image, ZXing::DecodeHints().setFormats(scannedFormats()));
  // A frame with no code in the requested formats gives none.
  if (!result.isValid()) return std::nullopt;
  return DecodedBarcode{result.text(), formatName(result.format())};
}

}  // namespace marovi
