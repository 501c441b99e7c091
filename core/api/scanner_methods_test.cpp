/*
 * Checks scanner.decode through a full offline core: a barcode drawn into a grey frame is found, a
 * flat frame gives null, malformed frames are refused, and the method needs a signed-in operator.
 * Frames are built at one byte per pixel and sent base64-encoded by the local helper.
 */
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "core/testing/offline_core_test.h"

namespace marovi {
namespace {

// Encodes with OpenSSL's EVP_EncodeBlock into a string sized for the padded output, 4 characters
// for each started group of 3 bytes.
std::string base64(const std::string& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                  reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return text;
}

class ScannerMethodsTest : public testing::OfflineCoreTest {
 protected:
  void signIn() { signInNew("Amina", "1234", "operator"); }
  Json decode(int width, int height, const std::string& pixels) {
    return core_->api().call("scanner.decode",
                             {{"width", width}, {"height", height}, {"pixels", pixels}});
  }
};

TEST_F(ScannerMethodsTest, DecodesAFrameSentAsBase64) {
  signIn();
  const ZXing::BitMatrix code =
      ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13).encode("4006381333931", 301, 80);
  std::string pixels(code.width() * code.height(), '\0');
  for (int y = 0; y < code.height(); ++y) {
    for (int x = 0; x < code.width(); ++x) {
      // Set modules become 0 and the rest become 255, giving black bars on white at one byte per
      // pixel in row order.
      pixels[y * code.width() + x] = code.get(x, y) ? 0 : static_cast<char>(255);
    }
  }
  EXPECT_EQ(decode(code.width(), code.height(), base64(pixels))["result"],
            Json({{"text", "4006381333931"}, {"format", "ean_13"}}));
  // A flat frame of one grey value holds no barcode, so the result is null rather than an error.
  EXPECT_TRUE(decode(4, 4, base64(std::string(16, '\x80')))["result"].is_null());
}

TEST_F(ScannerMethodsTest, RefusesFramesThatDoNotMatchTheirSize) {
  signIn();
  struct Case {
    const char* what;
    int width, height;
    std::string pixels;
  };
  // 15 bytes encode to 20 characters, short of the 24 a 4 by 4 frame needs; 17 bytes also encode
  // to 24 characters, as 16 do, so length alone does not tell that case apart.
  const Case cases[] = {
      {"too few pixels", 4, 4, base64(std::string(15, '\0'))},
      {"too many pixels", 4, 4, base64(std::string(17, '\0'))},
      {"larger than full HD", 1921, 1080, base64(std::string(1921 * 1080, '\0'))},
      {"no pixels", 0, 0, ""},
      {"not base64", 3, 1, "A-B_"},
  };
  for (const auto& c : cases) {
    Json reply = decode(c.width, c.height, c.pixels);
    EXPECT_TRUE(reply.contains("error")) << c.what << ": " << reply.dump();
  }
}

// Without a sign-in, even a well-formed frame is refused with the sign-in-first message.
TEST_F(ScannerMethodsTest, NeedsASignedInOperator) {
  Json reply = decode(4, 4, base64(std::string(16, '\0')));
  EXPECT_EQ(reply["error"]["message"], kSignInFirstMessage);
}

}  // namespace
}  // namespace marovi
