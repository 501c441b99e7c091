/*
 * Draws codes with ZXing's writer into a camera-sized frame and checks that decodeBarcode reads
 * each of the seven formats back unchanged. It also checks that other formats and blank frames
 * give none, and that every bad size or byte count throws InvalidInput.
 */
#include "core/sell/barcode_decoder.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

#include <string>

#include "core/base/error.h"

namespace marovi {
namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// A mid-grey camera-sized frame with the code drawn black on white in its centre.
std::string frameShowing(ZXing::BarcodeFormat format, const std::string& text, int codeWidth,
                         int codeHeight) {
  const ZXing::BitMatrix code =
      ZXing::MultiFormatWriter(format).setMargin(10).encode(text, codeWidth, codeHeight);
  // Mid-grey 128 surrounds the code, so the decoder must find it within a larger frame.
  std::string frame(kFrameWidth * kFrameHeight, static_cast<char>(128));
  // The code is centred: a 500-wide code starts at column (640 - 500) / 2 = 70.
  const int left = (kFrameWidth - code.width()) / 2;
  const int top = (kFrameHeight - code.height()) / 2;
  for (int y = 0; y < code.height(); ++y) {
    for (int x = 0; x < code.width(); ++x) {
      // Set bits become black (0); the rest, including the margin of 10, becomes white (255).
      frame[(top + y) * kFrameWidth + left + x] = code.get(x, y) ? 0 : static_cast<char>(255);
    }
  }
  return frame;
}

TEST(BarcodeDecoderTest, ReadsEachScannedFormatExactlyAsEncoded) {
  struct Case {
    ZXing::BarcodeFormat format;
    std::string text;
    const char* name;
    int width, height;
  };
  // The Code 128 text has leading and trailing spaces to show that the decoded text is not
  // trimmed.
  const Case cases[] = {
      {ZXing::BarcodeFormat::Code128, " Amoxicillin 500mg ", "code_128", 500, 120},
      {ZXing::BarcodeFormat::Code39, "MAROVI-39", "code_39", 500, 120},
      {ZXing::BarcodeFormat::EAN13, "4006381333931", "ean_13", 400, 120},
      {ZXing::BarcodeFormat::EAN8, "96385074", "ean_8", 300, 120},
      {ZXing::BarcodeFormat::UPCA, "036000291452", "upc_a", 400, 120},
      {ZXing::BarcodeFormat::UPCE, "01234565", "upc_e", 300, 120},
      {ZXing::BarcodeFormat::QRCode, "batch:7f3c2a10-9e1b-4c55-a0d2-5b8e6f1c9d40", "qr_code", 300,
       300},
  };
  for (const auto& c : cases) {
    const std::string frame = frameShowing(c.format, c.text, c.width, c.height);
    const auto found = decodeBarcode(kFrameWidth, kFrameHeight, frame);
    ASSERT_TRUE(found.has_value()) << c.name;
    EXPECT_EQ(found->text, c.text) << c.name;
    EXPECT_EQ(found->format, c.name);
  }
}

TEST(BarcodeDecoderTest, FormatsOutsideTheScannedSevenAreNotReported) {
  // Data Matrix is not among the seven requested formats, so even a clear code reads as none.
  const std::string frame = frameShowing(ZXing::BarcodeFormat::DataMatrix, "PARA-500", 200, 200);
  EXPECT_FALSE(decodeBarcode(kFrameWidth, kFrameHeight, frame).has_value());
}

TEST(BarcodeDecoderTest, AFrameWithoutACodeGivesNone) {
  const std::string blank(kFrameWidth * kFrameHeight, static_cast<char>(200));
  EXPECT_FALSE(decodeBarcode(kFrameWidth, kFrameHeight, blank).has_value());
}

TEST(BarcodeDecoderTest, RefusesFramesOfTheWrongSize) {
  struct Case {
    int width, height;
    std::size_t bytes;
  };
  // The first four cases fail the bounds in greyFrameSize; the last two have valid sides but the
  // wrong byte count, since 4 x 4 needs 16 bytes.
  const Case cases[] = {
      {0, 10, 0},       // no width
      {10, -1, 10},     // negative height
      {1921, 1, 1921},  // wider than full HD
      {1, 1081, 1081},  // taller than full HD
      {4, 4, 15},       // a byte short
      {4, 4, 17},       // a byte over
  };
  for (const auto& c : cases) {
    const std::string pixels(c.bytes, '\0');
    // Each case must throw an Error of kind InvalidInput; returning normally counts as a failure.
    try {
      decodeBarcode(c.width, c.height, pixels);
      ADD_FAILURE() << c.width << "x" << c.height << " with " << c.bytes << " bytes was accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::InvalidInput) << error.what();
    }
  }
  // The largest allowed frame, 2,073,600 white bytes, is accepted and simply holds no code.
  EXPECT_FALSE(decodeBarcode(kMaxFrameWidth, kMaxFrameHeight,
                             std::string(greyFrameSize(kMaxFrameWidth, kMaxFrameHeight), '\xff'))
                   .has_value());
}

}  // namespace
}  // namespace marovi
