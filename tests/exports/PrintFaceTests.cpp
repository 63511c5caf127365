// Idmod_GetPrintFace: the current card's faces at true card size at 150 to 600 dpi, with the
// buffer contract of Idmod_GetFaceImage, its refusals, every item where the face's layout scaled
// puts it, and the longest sample names inside their boxes on the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ExportsHost.h"

namespace idmod::exports {
namespace {

// A fresh library folder with the simulated reader, the library loaded and port 1001 open.
class PrintFaceHost {
 public:
  PrintFaceHost() {
    folder_.Load();
    IDMOD_FN(folder_, RDK_InitComm)(1001);
  }
  // Puts the sample card on the reader and reads it in `mode`; RDK_Read_Content's result.
  int Read(const std::string& card, int mode) {
    folder_.PutSampleCard(card);
    return IDMOD_FN(folder_, RDK_Read_Content)(mode);
  }
  int PrintFace(int side, int format, int dpi, unsigned char* buffer, int* size) {
    return IDMOD_FN(folder_, Idmod_GetPrintFace)(side, format, dpi, buffer, size);
  }
  // The status name of the calling thread's last error ("BadArgument").
  std::string LastStatus() {
    const std::string text = folder_.LastError();
    return text == "<none>" ? std::string() : text.substr(0, text.find(':'));
  }

 private:
  HostFolder folder_;
};

std::unique_ptr<PrintFaceHost> OpenPrintFaceHost() { return std::make_unique<PrintFaceHost>(); }

constexpr int kBitmap = 0;
constexpr int kJpeg = 1;
// A 24-bit bitmap at 600 dpi is 7.7 MB.
constexpr int kCapacity = 8 << 20;

struct CardSize {
  int dpi;
  int width;
  int height;
};
// 85.6 x 54.0 mm at each resolution, rounded.
const CardSize kCardSizes[] = {{150, 506, 319}, {300, 1011, 638}, {600, 2022, 1276}};

std::vector<uint8_t> PrintFace(PrintFaceHost& host, int side, int format, int dpi) {
  std::vector<uint8_t> bytes(kCapacity);
  int size = kCapacity;
  if (host.PrintFace(side, format, dpi, bytes.data(), &size) != 1) return {};
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

uint32_t Be16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 8 | bytes[at + 1];
}

// The pixels of a 24-bit bottom-up bitmap file, top row first, red, green, blue.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  const uint8_t* At(int x, int y) const {
    return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
  }
  // Black text ink, as the values are drawn; the labels (dark green at most 96 in a channel),
  // patterns and photo areas are coloured or light.
  bool Ink(int x, int y) const {
    const uint8_t* p = At(x, y);
    return std::max({p[0], p[1], p[2]}) < 64;
  }
  bool White(int x, int y) const {
    const uint8_t* p = At(x, y);
    return std::min({p[0], p[1], p[2]}) >= 247;
  }
};

Picture DecodeBitmap(const std::vector<uint8_t>& file) {
  Picture picture;
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || Le(file, 28, 2) != 24) {
    return picture;
  }
  const int width = static_cast<int>(Le(file, 18, 4));
  const int height = static_cast<int>(Le(file, 22, 4));
  const size_t offset = Le(file, 10, 4);
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  if (width <= 0 || height <= 0 || offset + rowBytes * height > file.size()) return picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = file.data() + offset + (height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      uint8_t* target = picture.rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      target[0] = row[x * 3 + 2];
      target[1] = row[x * 3 + 1];
      target[2] = row[x * 3];
    }
  }
  return picture;
}

struct JpegFacts {
  int width = 0;
  int height = 0;
  int densityUnit = -1;
  int xDensity = 0;
  int yDensity = 0;
};

JpegFacts ReadJpegFacts(const std::vector<uint8_t>& jpeg) {
  JpegFacts facts;
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return facts;
  size_t at = 2;
  while (at + 9 < jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t marker = jpeg[at + 1];
    const size_t length = Be16(jpeg, at + 2);
    if (marker == 0xE0 && at + 18 <= jpeg.size() &&
        std::string(jpeg.begin() + at + 4, jpeg.begin() + at + 8) == "JFIF") {
      facts.densityUnit = jpeg[at + 11];
      facts.xDensity = static_cast<int>(Be16(jpeg, at + 12));
      facts.yDensity = static_cast<int>(Be16(jpeg, at + 14));
    }
    if (marker >= 0xC0 && marker <= 0xC2) {
      facts.height = static_cast<int>(Be16(jpeg, at + 5));
      facts.width = static_cast<int>(Be16(jpeg, at + 7));
      return facts;
    }
    at += 2 + length;
  }
  return facts;
}

TEST(PrintFace, IsTheCardsTrueSizeAtEachResolutionInBothFormats) {
  const auto host = OpenPrintFaceHost();
  for (const char* card : {"resident", "foreign-old", "foreign-new", "permit-taiwan"}) {
    ASSERT_EQ(1, host->Read(card, 1)) << card;
    for (const CardSize& size : kCardSizes) {
      for (int side : {0, 1}) {
        const std::string label = std::string(card) + " side " + std::to_string(side) + " at " +
                                  std::to_string(size.dpi) + " dpi";
        const std::vector<uint8_t> bitmap = PrintFace(*host, side, kBitmap, size.dpi);
        ASSERT_GE(bitmap.size(), 54u) << label << ": " << host->LastStatus();
        EXPECT_EQ('B', bitmap[0]) << label;
        EXPECT_EQ(size.width, static_cast<int>(Le(bitmap, 18, 4))) << label;
        EXPECT_EQ(size.height, static_cast<int>(Le(bitmap, 22, 4))) << label;
        EXPECT_EQ(24u, Le(bitmap, 28, 2)) << label;
        const size_t rowBytes = (static_cast<size_t>(size.width) * 3 + 3) / 4 * 4;
        EXPECT_EQ(54 + rowBytes * size.height, bitmap.size()) << label;
        // Pixels per metre, so that a program that prints the file prints it at card size.
        const uint32_t perMetre = static_cast<uint32_t>(std::lround(size.dpi / 0.0254));
        EXPECT_EQ(perMetre, Le(bitmap, 38, 4)) << label;
        EXPECT_EQ(perMetre, Le(bitmap, 42, 4)) << label;

        const std::vector<uint8_t> jpeg = PrintFace(*host, side, kJpeg, size.dpi);
        const JpegFacts facts = ReadJpegFacts(jpeg);
        EXPECT_EQ(size.width, facts.width) << label;
        EXPECT_EQ(size.height, facts.height) << label;
        EXPECT_EQ(1, facts.densityUnit) << label;
        EXPECT_EQ(size.dpi, facts.xDensity) << label;
        EXPECT_EQ(size.dpi, facts.yDensity) << label;
        EXPECT_LT(jpeg.size(), bitmap.size() / 4) << label;
      }
    }
  }
}

// The buffer contract of Idmod_GetFaceImage: a buffer of the image's exact size takes it and
// nothing past it is written; one byte less, a negative size, a null buffer or size deliver
// nothing and write nothing.
TEST(PrintFace, KeepsTheBufferContract) {
  const auto host = OpenPrintFaceHost();
  ASSERT_EQ(1, host->Read("resident", 1));
  for (int format : {kBitmap, kJpeg}) {
    const std::vector<uint8_t> face = PrintFace(*host, 0, format, 300);
    ASSERT_FALSE(face.empty()) << host->LastStatus();
    const int need = static_cast<int>(face.size());
    constexpr size_t kGuard = 64;

    std::vector<uint8_t> exact(face.size() + kGuard, 0x5A);
    int size = need;
    EXPECT_EQ(1, host->PrintFace(0, format, 300, exact.data(), &size));
    EXPECT_EQ(need, size);
    EXPECT_TRUE(std::equal(face.begin(), face.end(), exact.begin())) << "format " << format;
    EXPECT_TRUE(
        std::all_of(exact.end() - kGuard, exact.end(), [](uint8_t b) { return b == 0x5A; }));

    struct Refusal {
      const char* label;
      int declared;
      bool nullBuffer;
      bool nullSize;
    };
    const Refusal refusals[] = {{"one byte short", need - 1, false, false},
                                {"negative size", -1, false, false},
                                {"null buffer", need, true, false},
                                {"null size", need, false, true}};
    for (const Refusal& r : refusals) {
      std::vector<uint8_t> buffer(face.size() + kGuard, 0x5A);
      int declared = r.declared;
      EXPECT_EQ(0, host->PrintFace(0, format, 300, r.nullBuffer ? nullptr : buffer.data(),
                                   r.nullSize ? nullptr : &declared))
          << r.label;
      EXPECT_EQ(r.declared, declared) << r.label;
      EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0x5A; }))
          << r.label;
      EXPECT_EQ("BadBuffer", host->LastStatus()) << r.label;
    }
  }
}

struct RefusalCase {
  const char* label;
  int readModeAfterModeOne;  // -1: no read at all, 0: the mode-1 read only
  int side;
  int format;
  int dpi;
  const char* status;
};

const RefusalCase kRefusals[] = {
    {"before any read", -1, 0, kJpeg, 300, "NoContent"},
    {"after a mode-2 read", 2, 0, kJpeg, 300, "NoContent"},
    {"after a mode-4 read", 4, 1, kBitmap, 300, "NoContent"},
    {"side -1", 0, -1, kJpeg, 300, "BadArgument"},
    {"side 2", 0, 2, kBitmap, 300, "BadArgument"},
    {"format 2", 0, 0, 2, 300, "BadArgument"},
    {"format -1", 0, 1, -1, 300, "BadArgument"},
    {"dpi 149", 0, 0, kJpeg, 149, "BadArgument"},
    {"dpi 601", 0, 0, kBitmap, 601, "BadArgument"},
    {"dpi 0", 0, 1, kJpeg, 0, "BadArgument"},
    {"dpi -300", 0, 0, kJpeg, -300, "BadArgument"},
    {"dpi 72 before any read", -1, 0, kJpeg, 72, "BadArgument"},
};

TEST(PrintFace, RefusesWithoutAModeOneReadAndForBadArguments) {
  for (const RefusalCase& c : kRefusals) {
    const auto host = OpenPrintFaceHost();
    if (c.readModeAfterModeOne >= 0) {
      ASSERT_EQ(1, host->Read("resident", 1)) << c.label;
    }
    if (c.readModeAfterModeOne > 0) {
      ASSERT_EQ(1, host->Read("resident", c.readModeAfterModeOne)) << c.label;
    }
    std::vector<uint8_t> buffer(kCapacity, 0x5A);
    int size = kCapacity;
    EXPECT_EQ(0, host->PrintFace(c.side, c.format, c.dpi, buffer.data(), &size)) << c.label;
    EXPECT_EQ(kCapacity, size) << c.label;
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 4096, [](uint8_t b) {
      return b == 0x5A;
    })) << c.label;
    EXPECT_EQ(c.status, host->LastStatus()) << c.label;
  }
}

// Face pixels of a layout (faceWidth x faceHeight) to print pixels.
struct Scale {
  double sx;
  double sy;
  int X(double x) const { return static_cast<int>(std::lround(x * sx)); }
  int Y(double y) const { return static_cast<int>(std::lround(y * sy)); }
};

Scale ScaleOf(const Picture& picture, int faceWidth, int faceHeight) {
  return {static_cast<double>(picture.width) / faceWidth,
          static_cast<double>(picture.height) / faceHeight};
}

// The resident card's photo (102 x 126 at 255, 36 on the 398 x 251 front) where the layout puts
// it: the portrait's white top corners and dark bottom corners just inside the scaled box, the
// template's photo area just outside it.
TEST(PrintFace, PutsThePhotoInTheScaledBox) {
  const auto host = OpenPrintFaceHost();
  ASSERT_EQ(1, host->Read("resident", 1));
  for (int dpi : {300, 600}) {
    const Picture face = DecodeBitmap(PrintFace(*host, 0, kBitmap, dpi));
    ASSERT_GT(face.width, 0) << dpi;
    const Scale s = ScaleOf(face, 398, 251);
    const int left = s.X(255);
    const int top = s.Y(36);
    const int right = s.X(255 + 102) - 1;
    const int bottom = s.Y(36 + 126) - 1;
    const int in = 3;
    const int out = 4;
    const std::string at = std::to_string(dpi) + " dpi";
    EXPECT_TRUE(face.White(left + in, top + in)) << at;
    EXPECT_TRUE(face.White(right - in, top + in)) << at;
    EXPECT_FALSE(face.White(left - out, top + in)) << at;
    EXPECT_FALSE(face.White(right + out, top + in)) << at;
    EXPECT_FALSE(face.White(left + in, top - out)) << at;
    EXPECT_TRUE(face.Ink(left + in, bottom - in)) << at;
    EXPECT_TRUE(face.Ink(right - in, bottom - in)) << at;
    EXPECT_FALSE(face.Ink(left - out, bottom - in)) << at;
    EXPECT_FALSE(face.Ink(right + out, bottom - in)) << at;
    EXPECT_FALSE(face.Ink(left + in, bottom + out)) << at;
  }
}

// One value's place on a face, in the face's own pixels: its top left, font cell height, where
// its box ends and how far past that no ink may appear (the card's edge, or the photo).
struct ValuePlace {
  const char* label;
  const char* card;
  int side;
  int faceWidth;
  int faceHeight;
  int x;
  int y;
  int cell;
  int boxRight;
  int clearUntil;
};

const ValuePlace kPlaces[] = {
    {"resident name", "resident", 0, 398, 251, 75, 36, 17, 251, 255},
    {"resident number", "resident", 0, 398, 251, 140, 203, 17, 392, 398},
    {"resident address, line 1", "resident", 0, 398, 251, 75, 128, 13, 251, 255},
    {"resident authority", "resident", 1, 398, 251, 170, 180, 13, 392, 398},
    {"old foreign English name", "foreign-old", 0, 398, 251, 36, 36, 16, 392, 398},
    {"old foreign card number", "foreign-old", 0, 398, 251, 36, 216, 17, 392, 398},
    {"new foreign name, line 1", "foreign-new", 0, 398, 251, 36, 40, 12, 392, 398},
    {"new foreign name, line 2", "foreign-new", 0, 398, 251, 36, 56, 12, 264, 268},
    {"new foreign number", "foreign-new", 0, 398, 251, 116, 206, 16, 392, 398},
    {"Hong Kong permit name", "permit-hk", 0, 403, 255, 75, 36, 17, 251, 255},
    {"Hong Kong permit pass number", "permit-hk", 1, 408, 257, 170, 211, 13, 402, 408},
    {"Taiwan permit authority", "permit-taiwan", 1, 404, 259, 170, 178, 13, 398, 404},
};

struct InkBox {
  int left = 1 << 30;
  int top = 1 << 30;
  int right = -1;
  int bottom = -1;
  bool any() const { return right >= 0; }
};

InkBox InkIn(const Picture& face, int x0, int y0, int x1, int y1) {
  InkBox box;
  for (int y = std::max(0, y0); y < std::min(face.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(face.width, x1); ++x) {
      if (!face.Ink(x, y)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

void ExpectValueInItsBox(const Picture& face, const ValuePlace& place, const std::string& at) {
  const Scale s = ScaleOf(face, place.faceWidth, place.faceHeight);
  const int x = s.X(place.x);
  const int top = s.Y(place.y);
  const int cellHeight = s.Y(place.y + place.cell) - top;
  const int boxRight = s.X(place.boxRight);
  const std::string label = std::string(place.label) + " at " + at;
  // Its ink starts at its point and stays within its cell.
  const InkBox ink = InkIn(face, x - 6, top - 4, boxRight + 1, top + cellHeight + 4);
  ASSERT_TRUE(ink.any()) << label;
  EXPECT_GE(ink.left, x - 1) << label;
  EXPECT_LE(ink.left, x + cellHeight / 2) << label;
  EXPECT_GE(ink.top, top - 1) << label;
  EXPECT_LE(ink.bottom, top + cellHeight) << label;
  // Nothing runs on past its box: not to the photo, not off the card.
  const InkBox past = InkIn(face, boxRight + 1, top, s.X(place.clearUntil), top + cellHeight);
  EXPECT_FALSE(past.any()) << label << ": ink up to x " << past.right << ", the box ends at "
                           << boxRight;
}

TEST(PrintFace, DrawsEachValueWhereTheScaledLayoutPutsIt) {
  const auto host = OpenPrintFaceHost();
  std::string current;
  for (const ValuePlace& place : kPlaces) {
    if (current != place.card) {
      ASSERT_EQ(1, host->Read(place.card, 1)) << place.card;
      current = place.card;
    }
    const Picture face = DecodeBitmap(PrintFace(*host, place.side, kBitmap, 300));
    ASSERT_GT(face.width, 0) << place.label << ": " << host->LastStatus();
    ExpectValueInItsBox(face, place, "300 dpi");
  }
}

// The longest sample names stay on the card at every resolution; the old foreign card's
// "FONTAINE-MARCHAND, CLAIRE ELISABETH ANNE", which runs off the 398 x 251 face, is narrowed to
// fill its box rather than cut.
TEST(PrintFace, KeepsTheLongestNamesInsideTheirBoxes) {
  const auto host = OpenPrintFaceHost();
  for (const char* card : {"foreign-old", "foreign-new"}) {
    ASSERT_EQ(1, host->Read(card, 1)) << card;
    for (const CardSize& size : kCardSizes) {
      const Picture face = DecodeBitmap(PrintFace(*host, 0, kBitmap, size.dpi));
      ASSERT_EQ(size.width, face.width) << card;
      for (const ValuePlace& place : kPlaces) {
        if (std::string(place.card) != card || place.cell > 16 || place.y > 60) continue;
        ExpectValueInItsBox(face, place, std::to_string(size.dpi) + " dpi");
      }
      if (std::string(card) == "foreign-old") {
        const Scale s = ScaleOf(face, 398, 251);
        const InkBox name = InkIn(face, s.X(36), s.Y(36), face.width, s.Y(52));
        EXPECT_GT(name.right, s.X(36) + 0.9 * (s.X(392) - s.X(36))) << size.dpi << " dpi";
      }
    }
  }
}

}  // namespace
}  // namespace idmod::exports
