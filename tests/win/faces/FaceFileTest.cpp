#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "FaceTestSupport.h"
#include "SampleCards.h"
#include "core/faces/CardFaces.h"
#include "platform/win/FaceDrawer.h"

namespace idmod {
namespace test {
namespace {

constexpr int32_t kCapacity = 1 << 20;

uint32_t Field(const std::vector<uint8_t>& bytes, size_t offset, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[offset + i];
  return value;
}

CardChange WithPassNumber(std::u16string passNumber) {
  return [passNumber](CardRecord& card) { card.PassCheckID = passNumber; };
}

struct SavedFace {
  const char* name;
  DrawerFactory make;
  bool front;
  const wchar_t* fileName;
  int width;
  int height;
  int fileSize;
};

const SavedFace kSavedFaces[] = {
    {"resident front", Filled(CardKind::kResident, SampleResidentCard), true, L"front.bmp", 398,
     251, 300250},
    {"resident back", Filled(CardKind::kResident, SampleResidentCard), false, L"back.bmp", 398, 251,
     300250},
    {"permit front", Filled(CardKind::kPermit, SamplePermitCard), true, L"front.bmp", 403, 255,
     309114},
    {"permit back, Hong Kong pass",
     Filled(CardKind::kPermit, SamplePermitCard, WithPassNumber(u"H01234567")), false, L"back.bmp",
     408, 257, 314622},
    {"permit back, Macao pass",
     Filled(CardKind::kPermit, SamplePermitCard, WithPassNumber(u"M01234567")), false, L"back.bmp",
     408, 257, 314622},
    {"permit back, Taiwan pass",
     Filled(CardKind::kPermit, SamplePermitCard, WithPassNumber(u"83123456")), false, L"back.bmp",
     404, 259, 313962},
    {"permit back, no pass number",
     Filled(CardKind::kPermit, SamplePermitCard, WithPassNumber(u"")), false, L"back.bmp", 404, 259,
     313962},
    {"old foreign front", Filled(CardKind::kForeignOld, SampleForeignOldCard), true,
     L"ForeignerFront.bmp", 398, 251, 300250},
    {"old foreign back", Filled(CardKind::kForeignOld, SampleForeignOldCard), false,
     L"Foreignerback.bmp", 394, 251, 297238},
    {"new foreign front", Filled(CardKind::kForeignNew, SampleForeignNewCard), true,
     L"NewForeignerFront.bmp", 398, 251, 300250},
    {"new foreign back", Filled(CardKind::kForeignNew, SampleForeignNewCard), false,
     L"NewForeignerback.bmp", 398, 251, 300250},
};

TEST(EncodeBitmapImage, ThirtyTwoBitDisplayEncodesAtTwentyFourBits) {
  EXPECT_EQ(DisplayBitDepth(), 24);
}

TEST(FaceFiles, EveryFaceIsSavedAsABitmapFileOfItsExactSizeAndPixels) {
  for (const SavedFace& face : kSavedFaces) {
    SCOPED_TRACE(face.name);
    ScratchFolder folder;
    auto drawer = face.make(folder.path());
    std::vector<uint8_t> buffer(kCapacity, 0);
    int32_t size = kCapacity;
    const int result =
        face.front ? drawer->SaveFront(buffer.data(), size) : drawer->SaveBack(buffer.data(), size);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(size, face.fileSize);

    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadWholeFile(folder.File(face.fileName), file));
    ASSERT_EQ(file.size(), static_cast<size_t>(face.fileSize));
    EXPECT_TRUE(std::equal(file.begin(), file.end(), buffer.begin()));

    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Field(file, 2, 4), static_cast<uint32_t>(face.fileSize));
    EXPECT_EQ(Field(file, 6, 4), 0u);
    EXPECT_EQ(Field(file, 10, 4), 54u);
    EXPECT_EQ(Field(file, 14, 4), 40u);
    EXPECT_EQ(Field(file, 18, 4), static_cast<uint32_t>(face.width));
    EXPECT_EQ(Field(file, 22, 4), static_cast<uint32_t>(face.height));
    EXPECT_EQ(Field(file, 26, 2), 1u);
    EXPECT_EQ(Field(file, 28, 2), 24u);
    EXPECT_EQ(Field(file, 30, 4), 0u);

    // The rows are the drawn face's, bottom row first.
    DrawnFace drawn(face.front ? drawer->DrawFront() : drawer->DrawBack());
    const Pixels pixels(drawn.get());
    ASSERT_EQ(pixels.width(), face.width);
    const size_t rowSize = (face.width * 3 + 3) / 4 * 4;
    size_t mismatches = 0;
    for (int y = 0; y < face.height; ++y) {
      const uint8_t* row = &file[54 + (face.height - 1 - y) * rowSize];
      for (int x = 0; x < face.width; ++x) {
        const Rgb filed{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        if (filed != pixels.at(x, y)) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0u);
  }
}

TEST(FaceFiles, ForeignCardBacksAreTheirTemplatesPixelForPixel) {
  ScratchFolder folder;
  const std::vector<uint8_t> photo = PhotoFileBytes(ProbePhotoColour);
  const struct {
    const char* name;
    std::unique_ptr<FaceDrawer> drawer;
    int templateId;
  } backs[] = {
      {"old", Filled(CardKind::kForeignOld, SampleForeignOldCard)(folder.path(), photo), 2004},
      {"new", Filled(CardKind::kForeignNew, SampleForeignNewCard)(folder.path(), photo), 2008},
  };
  for (const auto& back : backs) {
    SCOPED_TRACE(back.name);
    ASSERT_TRUE(back.drawer->HasPhoto());
    DrawnFace drawn(back.drawer->DrawBack());
    const Pixels face(drawn.get());
    const Pixels bare = TemplatePixels(back.templateId);
    ASSERT_FALSE(bare.empty());
    ASSERT_EQ(face.width(), bare.width());
    ASSERT_EQ(face.height(), bare.height());
    size_t differing = 0;
    for (int y = 0; y < bare.height(); ++y) {
      for (int x = 0; x < bare.width(); ++x) differing += face.at(x, y) != bare.at(x, y);
    }
    EXPECT_EQ(differing, 0u);
  }
}

TEST(FaceSave, BufferTooSmallGivesZeroKeepsTheCapacityAndWritesNothingPastIt) {
  ScratchFolder folder;
  const auto drawer = Filled(CardKind::kResident, SampleResidentCard)(folder.path());
  constexpr int32_t kSmall = 1000;
  std::vector<uint8_t> memory(400000, 0xAB);
  int32_t size = kSmall;
  EXPECT_EQ(drawer->SaveFront(memory.data(), size), 0);
  EXPECT_EQ(size, kSmall);
  EXPECT_EQ(std::count(memory.begin(), memory.end(), 0xAB), static_cast<long>(memory.size()))
      << "the host's memory is untouched, inside its buffer and past it";
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadWholeFile(folder.File(L"front.bmp"), file));
  EXPECT_EQ(file.size(), static_cast<size_t>(kSmall));
}

TEST(FaceSave, FaceWithoutTemplateGivesZeroAndStillWritesTheBuffer) {
  ScratchFolder folder;
  // A module without the face templates among its resources.
  const FaceDrawer drawer(GetModuleHandleW(L"kernel32.dll"), folder.path(),
                          CardFacesFromRecord(*SampleResidentCard(), CardKind::kResident),
                          UniqueBitmap());
  std::vector<uint8_t> buffer(64, 0x5A);
  int32_t size = static_cast<int32_t>(buffer.size());
  EXPECT_EQ(drawer.DrawFront(), nullptr);
  EXPECT_EQ(drawer.SaveFront(buffer.data(), size), 0);
  EXPECT_EQ(size, 64);
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadWholeFile(folder.File(L"front.bmp"), file));
  EXPECT_EQ(file, buffer);
}

TEST(FaceSave, AnEarlierLargerFileIsReplacedWhole) {
  ScratchFolder folder;
  {
    const std::vector<uint8_t> junk(500000, 1);
    const HANDLE out = CreateFileW(folder.File(L"front.bmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(out, junk.data(), static_cast<DWORD>(junk.size()), &written, nullptr);
    CloseHandle(out);
  }
  const auto drawer = Filled(CardKind::kResident, SampleResidentCard)(folder.path());
  std::vector<uint8_t> buffer(kCapacity);
  int32_t size = kCapacity;
  ASSERT_EQ(drawer->SaveFront(buffer.data(), size), 1);
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadWholeFile(folder.File(L"front.bmp"), file));
  EXPECT_EQ(file.size(), 300250u);
}

}  // namespace
}  // namespace test
}  // namespace idmod
