// The one card-image pipeline over a recording canvas and encoder: what it draws, writes, encodes
// and keeps, whichever platform gives the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/faces/BitmapFileFormat.h"
#include "core/files/OutputFiles.h"
#include "core/imaging/Base64.h"
#include "core/imaging/CardImages.h"
#include "platform/FaceCanvas.h"
#include "platform/HostText.h"

namespace idmod {

namespace {

// What the recording platform was asked and what it hands out.
struct Platform {
  bool facesAvailable = true;
  bool fontsAvailable = true;
  std::set<int> missingTemplates;
  // An entry without bytes is a file written empty; a path without an entry was never written.
  std::map<std::wstring, std::vector<uint8_t>> files;
  std::vector<int> jpegQualities;
  // Ids in the order asked for, including those then reported missing.
  std::vector<int> openedTemplates;
  // Per opened canvas: how often its pixels were written after the template (the photo).
  std::vector<int> photoWrites;
  int textsDrawn = 0;
};
// Global because the platform functions below are free functions, with no object in which to keep
// what they record.
Platform platform;

class RecordingFont final : public CanvasFont {
 public:
  int WidthPixels(const std::u16string& text) override {
    // A fixed 12 pixels per UTF-16 unit makes text widths independent of installed fonts: three
    // units are 36 wide.
    return 12 * static_cast<int>(text.size());
  }
  void Draw(const std::u16string&, int, int) override { ++platform.textsDrawn; }
  void DrawNarrowed(const std::u16string&, int, int, int, int) override { ++platform.textsDrawn; }
};

class RecordingCanvas final : public FaceCanvas {
 public:
  RecordingCanvas(int width, int height, size_t index)
      : width_(width),
        height_(height),
        pixels_(static_cast<size_t>(width) * height * 4, 0x80),
        index_(index) {}
  std::unique_ptr<CanvasFont> MakeFont(int, int, bool) override {
    if (!platform.fontsAvailable) return nullptr;
    return std::make_unique<RecordingFont>();
  }
  int DotsPerInch() override { return 96; }
  void CopyOntoItself() override {}
  FaceRows Pixels() override {
    // The rows point into pixels_ and are valid only while the canvas lives. The stride is
    // positive because the top row is stored first: 398 * 4 = 1592 bytes for a face.
    return FaceRows{pixels_.data(), static_cast<ptrdiff_t>(width_) * 4, width_, height_, 4};
  }
  void PixelsWritten() override { ++platform.photoWrites[index_]; }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  size_t index_;
};

std::unique_ptr<FaceCanvas> OpenCanvas(int width, int height) {
  // The slot is added first, so the new canvas's index is the size less one and photoWrites
  // follows the order of opening. Assigning a new Platform empties the vector, so no canvas opened
  // earlier may report a write after that.
  platform.photoWrites.push_back(0);
  return std::make_unique<RecordingCanvas>(width, height, platform.photoWrites.size() - 1);
}

std::vector<uint8_t> PrintTemplate(int id) {
  const char* names[] = {
      "PermitBackHongKongMacao", "PermitFront",     "PermitBackTaiwan", "ResidentBack",
      "ForeignOldBack",          "ForeignOldFront", "ResidentFront"};
  // Ids 2100 to 2106 pick a name by position, so the order of the list matters: 2103 gives
  // ResidentBack. Other ids give no bytes.
  const int index = id - 2100;
  if (index < 0 || index > 6) return {};
  std::ifstream in(std::string(IDMOD_PRINT_TEMPLATES_DIR) + "/" + names[index] + ".jpg",
                   std::ios::binary);
  // A file that cannot be opened also gives no bytes, which FindPrintTemplate reports as not
  // found.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The encoder's output says what it was given: a JFIF header, the quality, the rows' width and
// height and their first pixel's blue byte.
std::vector<uint8_t> FakeJpeg(int width, int height, int quality, uint8_t firstBlue = 0x80) {
  // In these twenty bytes the density unit is byte 13 and the horizontal density bytes 14 and 15,
  // high byte first. What follows is particular to this fake: quality at 20, width at 21 and 22,
  // height at 23 and 24, both low byte first, and the blue byte at 25. That makes 26 bytes
  // whatever the picture's size.
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                               0,    1,    1,    0,    0, 1,  0,   1,   0,   0};
  jpeg.push_back(static_cast<uint8_t>(quality));
  for (int i = 0; i < 2; ++i) jpeg.push_back(static_cast<uint8_t>(width >> (8 * i)));
  for (int i = 0; i < 2; ++i) jpeg.push_back(static_cast<uint8_t>(height >> (8 * i)));
  jpeg.push_back(firstBlue);
  return jpeg;
}

}  // namespace

std::unique_ptr<FaceCanvas> OpenFaceTemplate(void*, int templateId) {
  platform.openedTemplates.push_back(templateId);
  if (platform.missingTemplates.count(templateId) != 0) return nullptr;
  return OpenCanvas(398, 251);
}

std::unique_ptr<FaceCanvas> OpenPrintCanvas(int width, int height) {
  return OpenCanvas(width, height);
}

bool FindPrintTemplate(void*, int printTemplateId, const uint8_t*& bytes, size_t& length) {
  // Static, because the caller receives a pointer into the vector and uses it after the return. A
  // std::map does not move its elements when others are added, so pointers given out earlier stay
  // valid.
  static std::map<int, std::vector<uint8_t>> kept;
  std::vector<uint8_t>& file = kept[printTemplateId];
  if (file.empty()) file = PrintTemplate(printTemplateId);
  bytes = file.data();
  length = file.size();
  return !file.empty();
}

bool EncodeJpeg(const FaceRows& rows, int quality, std::vector<uint8_t>& jpeg) {
  platform.jpegQualities.push_back(quality);
  // Cleared before the checks, so a refused call leaves no earlier image in the output.
  jpeg.clear();
  if (rows.top == nullptr || rows.width <= 0 || rows.height <= 0) return false;
  jpeg = FakeJpeg(rows.width, rows.height, quality, rows.top[0]);
  return true;
}

bool FacesAvailable() { return platform.facesAvailable; }

void WriteOwnBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  // Indexing creates the entry even for a count of 0, which is how an empty file gets recorded.
  platform.files[path].assign(bytes, bytes + count);
}

std::u16string FromAnsi(const char* text, size_t length) {
  // Widens each char as it is, without a code page, which is right for ASCII such as Base64 text.
  return std::u16string(text, text + length);
}

std::wstring AsWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

namespace {

const std::wstring kFolder = L"/out";

std::u16string Base64Of(const std::vector<uint8_t>& bytes) {
  char* text = Base64Alloc(bytes.data(), bytes.size());
  std::u16string result = FromAnsi(text, std::strlen(text));
  std::free(text);
  return result;
}

std::unique_ptr<CardRecord> ResidentCard(bool withPhoto) {
  auto record = std::make_unique<CardRecord>();
  record->PeopleName = u"张三";
  record->PeopleAddress = u"北京市东城区景山前街四号院";
  if (withPhoto) {
    // A 24-bit row of 102 pixels takes 306 bytes, padded to 308; 126 rows and 54 header bytes make
    // 38862. Only the headers are written here, which is enough for the photo to count as decoded;
    // without them the pipeline draws none.
    const BitmapFileLayout layout = MakeBitmapFileLayout(24, 102, 126);
    const auto header = BitmapFileHeaderBytes(layout);
    const auto info = BitmapInfoHeaderBytes(layout, 102, 126);
    std::memcpy(record->BMPData, header.data(), header.size());
    std::memcpy(record->BMPData + header.size(), info.data(), info.size());
  }
  return record;
}

class CardImagePipeline : public testing::Test {
 protected:
  // The global outlives a test, so each one starts from the defaults: faces and fonts available,
  // nothing recorded.
  void SetUp() override { platform = Platform(); }
};

TEST_F(CardImagePipeline, WritesEachFaceAsBitmapAndJpegAndKeepsBothWithTheBase64Text) {
  auto record = ResidentCard(true);
  EXPECT_EQ(RunCardImagePipeline(nullptr, kFolder, *record, CardKind::kResident), 0);
  // The front is opened before the back, so entry 0 of photoWrites belongs to the front.
  EXPECT_EQ(platform.openedTemplates, (std::vector<int>{2006, 2003}));
  EXPECT_EQ(platform.jpegQualities, (std::vector<int>{100, 100}));
  EXPECT_GT(platform.textsDrawn, 0);
  const struct {
    const wchar_t* bitmapName;
    const wchar_t* jpegName;
    const FaceImage& face;
    const std::u16string& base64;
  } faces[] = {{L"/out/front.bmp", L"/out/front.jpg", record->FrontFace, record->Base64Front},
               {L"/out/back.bmp", L"/out/back.jpg", record->BackFace, record->Base64Back}};
  for (const auto& face : faces) {
    SCOPED_TRACE(testing::Message() << face.bitmapName);
    ASSERT_EQ(platform.files.count(face.bitmapName), 1u);
    const std::vector<uint8_t>& bitmap = platform.files[face.bitmapName];
    // 398 pixels of 3 bytes are 1194, padded to 1196; 251 rows make 300196, and the headers add
    // 54.
    EXPECT_EQ(bitmap.size(), 300250u);
    EXPECT_EQ(face.face.bitmap, bitmap);
    const std::vector<uint8_t>& jpeg = platform.files[face.jpegName];
    EXPECT_EQ(jpeg, FakeJpeg(398, 251, 100)) << "from the face's own rows";
    EXPECT_EQ(face.face.jpeg, jpeg);
    EXPECT_EQ(face.base64, Base64Of(jpeg));
  }
}

// A face's file is its canvas's pixels, whatever way the platform keeps its rows.
TEST(FaceBitmapFile, HoldsTheRowsBottomRowFirstPaddedToFourBytes) {
  // Five pixels of 3 bytes make 15, so a file row needs one byte of padding; a width of 4 would
  // need none and test less.
  constexpr int kWidth = 5;
  constexpr int kHeight = 3;
  const auto colour = [](int x, int y, int channel) {
    // Within a row 3 * x + channel + 1 runs from 1 to 15, below the row step of 16, so each value
    // occurs once. The largest is 47, which cannot be confused with zero padding or the 0xEE fill.
    return static_cast<uint8_t>(16 * y + 3 * x + channel + 1);
  };
  const struct {
    const char* name;
    int bytesPerPixel;
    bool bottomUp;
    int padding;
  } cases[] = {
      {"4 bytes a pixel, top row first", 4, false, 0},
      {"3 bytes a pixel, bottom row first, padded", 3, true, 1},
      {"3 bytes a pixel, top row first, padded wide", 3, false, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 20, 16 and 24 bytes for the three cases.
    const ptrdiff_t rowBytes = kWidth * c.bytesPerPixel + c.padding;
    std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * kHeight, 0xEE);
    for (int y = 0; y < kHeight; ++y) {
      const int storedRow = c.bottomUp ? kHeight - 1 - y : y;
      for (int x = 0; x < kWidth; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          pixels[static_cast<size_t>(storedRow * rowBytes + x * c.bytesPerPixel + channel)] =
              colour(x, y, channel);
        }
      }
    }
    // The picture's top row, not the lowest address: stored bottom row first, it begins 2 * 16 =
    // 32 bytes in, and the negative stride then walks back to the start.
    uint8_t* top = pixels.data() + (c.bottomUp ? (kHeight - 1) * rowBytes : 0);
    const FaceRows rows{top, c.bottomUp ? -rowBytes : rowBytes, kWidth, kHeight, c.bytesPerPixel};
    const std::vector<uint8_t> file = FaceBitmapFile(rows);
    constexpr size_t kFileRow = 16;  // 5 pixels of 3 bytes, padded to 4
    ASSERT_EQ(file.size(), 54 + kFileRow * kHeight);
    const BitmapFileLayout layout = MakeBitmapFileLayout(24, kWidth, kHeight);
    const auto header = BitmapFileHeaderBytes(layout);
    const auto info = FaceBitmapInfoHeaderBytes(layout, kWidth, kHeight);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
    // The info header follows the 14 bytes of the file header, and the pixels start at 54.
    EXPECT_TRUE(std::equal(info.begin(), info.end(), file.begin() + 14));
    for (int y = 0; y < kHeight; ++y) {
      // The file keeps the bottom row first, so y = 0 is its last row, at 54 + 16 * 2 = 86.
      const uint8_t* row = &file[54 + kFileRow * static_cast<size_t>(kHeight - 1 - y)];
      for (int x = 0; x < kWidth; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          EXPECT_EQ(row[3 * x + channel], colour(x, y, channel))
              << "x " << x << ", y " << y << ", channel " << channel;
        }
      }
      // The source's padding holds 0xEE, so copying whole stored rows would show up here.
      EXPECT_EQ(row[15], 0) << "padding";
    }
  }
  // Rows without a top pointer give no file at all, not even headers.
  EXPECT_TRUE(FaceBitmapFile(FaceRows{nullptr, 0, 0, 0, 0}).empty());
}

TEST_F(CardImagePipeline, ThePhotoGoesOnTheFrontOnlyAndOnlyWhenTheCardsPhotoDecoded) {
  auto withPhoto = ResidentCard(true);
  RunCardImagePipeline(nullptr, kFolder, *withPhoto, CardKind::kResident);
  // The face template comes with its canvas and is not counted, so the single write is the photo.
  EXPECT_EQ(platform.photoWrites, (std::vector<int>{1, 0}));

  platform = Platform();
  auto withoutPhoto = ResidentCard(false);
  RunCardImagePipeline(nullptr, kFolder, *withoutPhoto, CardKind::kResident);
  EXPECT_EQ(platform.photoWrites, (std::vector<int>{0, 0}));
}

TEST_F(CardImagePipeline, AFaceThatCannotBeDrawnLeavesEmptyFilesNeverAnEarlierCards) {
  const struct {
    const char* name;
    bool fonts;
    std::set<int> missing;
    bool frontDrawn;
    bool backDrawn;
  } cases[] = {
      {"back template missing", true, {2003}, true, false},
      {"no font for the texts", false, {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not per case, so each case resets the platform itself.
    platform = Platform();
    platform.fontsAvailable = c.fonts;
    platform.missingTemplates = c.missing;
    // Indexing an absent path also yields empty bytes, so the back files start with content: they
    // can be empty later only if the run replaced it.
    platform.files[L"/out/back.bmp"] = {1, 2, 3};
    platform.files[L"/out/back.jpg"] = {4, 5, 6};
    auto record = ResidentCard(true);
    RunCardImagePipeline(nullptr, kFolder, *record, CardKind::kResident);
    EXPECT_EQ(platform.files[L"/out/front.bmp"].empty(), !c.frontDrawn);
    EXPECT_EQ(platform.files[L"/out/front.jpg"].empty(), !c.frontDrawn);
    EXPECT_EQ(platform.files[L"/out/back.bmp"].empty(), !c.backDrawn);
    EXPECT_EQ(platform.files[L"/out/back.jpg"].empty(), !c.backDrawn);
    EXPECT_EQ(record->BackFace.bitmap.empty(), !c.backDrawn);
    EXPECT_EQ(record->BackFace.jpeg.empty(), !c.backDrawn);
    EXPECT_EQ(record->Base64Back.empty(), !c.backDrawn);
  }
}

TEST_F(CardImagePipeline, TheFaceFilesHaveTheKindsNames) {
  auto record = ResidentCard(false);
  RunCardImagePipeline(nullptr, kFolder, *record, CardKind::kForeignNew);
  // The kind changes the bitmap names only; the JPEG names stay front.jpg and back.jpg. The lookup
  // is case-sensitive, so the lower-case b counts.
  EXPECT_EQ(platform.files.count(L"/out/NewForeignerFront.bmp"), 1u);
  EXPECT_EQ(platform.files.count(L"/out/NewForeignerback.bmp"), 1u);
  EXPECT_EQ(platform.files.count(L"/out/front.jpg"), 1u);
  EXPECT_EQ(platform.files.count(L"/out/back.jpg"), 1u);
}

TEST_F(CardImagePipeline, WithoutTheFacesNothingIsDrawnWrittenOrEncoded) {
  platform.facesAvailable = false;
  auto record = ResidentCard(true);
  // Text set beforehand shows that the run leaves the field alone and does not clear it.
  record->Base64Front = u"kept";
  RunCardImagePipeline(nullptr, kFolder, *record, CardKind::kResident);
  EXPECT_TRUE(platform.files.empty());
  EXPECT_TRUE(platform.openedTemplates.empty());
  EXPECT_EQ(record->Base64Front, u"kept");
  int32_t size = 1000;
  uint8_t output[1000];
  // Without the faces the conversion fails with size 0, unlike a buffer that is too small, where
  // size reports the need.
  EXPECT_FALSE(BitmapToJpeg(record->BMPData, kBMPDataSize, output, size, 100));
  EXPECT_EQ(size, 0);
}

TEST_F(CardImagePipeline, TheJpegFitsTheCapacityOrSaysWhatItNeeds) {
  auto record = ResidentCard(true);
  // 26 bytes, so the last case offers 25 and must be told 26.
  const int32_t need = static_cast<int32_t>(FakeJpeg(102, 126, 100).size());
  const struct {
    const char* name;
    int32_t capacity;
    bool converted;
    int32_t size;
  } cases[] = {
      {"room to spare", 1000, true, need},
      {"exactly the room", need, true, need},
      {"a byte short", need - 1, false, need},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One byte more than the largest capacity, so the byte just past the capacity exists in each
    // case.
    std::vector<uint8_t> output(1001, 0xAB);
    int32_t size = c.capacity;
    EXPECT_EQ(BitmapToJpeg(record->BMPData, kBMPDataSize, output.data(), size, 100), c.converted);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(output[static_cast<size_t>(c.capacity)], 0xAB) << "nothing past the capacity";
  }
  int32_t size = 1000;
  std::vector<uint8_t> output(1000);
  // Input that is no bitmap counts as success with nothing written, so a caller has to look at
  // size as well as the result.
  EXPECT_TRUE(
      BitmapToJpeg(reinterpret_cast<const uint8_t*>("no bitmap"), 9, output.data(), size, 100));
  EXPECT_EQ(size, 0) << "bytes that are no bitmap give an empty JPEG";
}

TEST_F(CardImagePipeline, ThePhotosJpegFillsTheRecordAndGivesItsBase64Text) {
  auto record = ResidentCard(true);
  // 102 pixels take 308 bytes with padding, so the offset is 54 + 38500 = 38554. The encoder
  // records the first byte of the top row, so finding 7 shows that the rows arrive top row first.
  record->BMPData[54 + 125 * 308] = 7;  // the top row's first blue, last in the file
  FillPhotoJpeg(*record);
  const std::vector<uint8_t> jpeg = FakeJpeg(102, 126, 100, 7);
  EXPECT_EQ(record->JpgLength, static_cast<int32_t>(jpeg.size()));
  EXPECT_EQ(std::vector<uint8_t>(record->JpgData, record->JpgData + jpeg.size()), jpeg);
  EXPECT_EQ(record->Base64Jpg, Base64Of(jpeg));

  auto undecoded = ResidentCard(false);
  undecoded->Base64Jpg = u"kept";
  // No JPEG sets the length to 0 but leaves the Base64 field as it was, so the length tells
  // whether a photo came out.
  FillPhotoJpeg(*undecoded);
  EXPECT_EQ(undecoded->JpgLength, 0);
  EXPECT_EQ(undecoded->Base64Jpg, u"kept") << "no JPEG came out";
}

TEST_F(CardImagePipeline, AFaceForPrintIsABitmapThatSaysItsResolutionOrAJpegAtNinetyTwo) {
  auto record = ResidentCard(true);
  const std::vector<uint8_t> bitmap =
      MakePrintFaceImage(nullptr, *record, CardKind::kResident, true, false, 300);
  // Fatal, because the header bytes are indexed directly below.
  ASSERT_GT(bitmap.size(), 54u);
  EXPECT_EQ(bitmap[0], 'B');
  // Header fields are low byte first, and two bytes suffice for these values. 85.6 / 25.4 * 300 =
  // 1011.02, rounded to 1011.
  EXPECT_EQ(bitmap[18] | bitmap[19] << 8, 1011) << "85.6 mm at 300 dpi";
  // 300 / 0.0254 = 11811.02, rounded to 11811.
  EXPECT_EQ(bitmap[38] | bitmap[39] << 8, 11811) << "300 dpi in pixels per metre";
  // A print canvas opens blank, so drawing the template counts as a write too, unlike on a canvas
  // from OpenFaceTemplate.
  EXPECT_EQ(platform.photoWrites.back(), 2) << "the template, then the photo";
  EXPECT_GT(platform.textsDrawn, 0);

  const std::vector<uint8_t> jpeg =
      MakePrintFaceImage(nullptr, *record, CardKind::kResident, false, true, 150);
  // The length is unchanged, so the resolution is set inside the existing header and the offsets
  // of FakeJpeg still apply.
  ASSERT_EQ(jpeg.size(), FakeJpeg(0, 0, 92).size());
  EXPECT_EQ(jpeg[20], 92);
  EXPECT_EQ(jpeg[13], 1) << "resolution in dots per inch";
  // High byte first here, while the fake's width below is low byte first.
  EXPECT_EQ(jpeg[14] << 8 | jpeg[15], 150);
  // 85.6 / 25.4 * 150 = 505.5, rounded up to 506.
  EXPECT_EQ(jpeg[21] | jpeg[22] << 8, 506) << "encoded from the face's rows: 85.6 mm at 150 dpi";

  platform.fontsAvailable = false;
  // A face whose texts cannot be drawn gives no bytes instead of a partial picture.
  EXPECT_TRUE(MakePrintFaceImage(nullptr, *record, CardKind::kResident, true, true, 300).empty());
}

}  // namespace
}  // namespace idmod
