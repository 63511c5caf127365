#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "FaceTestSupport.h"
#include "SampleCards.h"
#include "core/faces/FaceDrawing.h"
#include "core/imaging/CardImages.h"

namespace idmod {
namespace test {
namespace {

// Reads a little-endian number by starting at its highest byte: 36 00 00 00 in hex gives 54. The
// caller must make sure that offset + width lies within the bytes.
uint32_t Field(const std::vector<uint8_t>& bytes, size_t offset, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[offset + i];
  return value;
}

// The number is captured by value because the returned change outlives this parameter.
CardChange WithPassNumber(std::u16string passNumber) {
  return [passNumber](CardRecord& card) { card.PassCheckID = passNumber; };
}

struct SavedFace {
  const char* name;
  DrawerFactory make;
  bool front;
  int width;
  int height;
  int fileSize;
};

const SavedFace kSavedFaces[] = {
    {"resident front", Filled(CardKind::kResident, SampleResidentCard), true, 398, 251, 300250},
    {"resident back", Filled(CardKind::kResident, SampleResidentCard), false, 398, 251, 300250},
    {"permit front", Filled(CardKind::kPermit, SamplePermitCard), true, 403, 255, 309114},
    {"permit back, Hong Kong pass",
     Filled(CardKind::kPermit, SamplePermitCard, WithPassNumber(u"H01234567")), false, 408, 257,
     314622},
    {"permit back, Macao pass",
     Filled(CardKind::kPermit, SamplePermitCard, WithPassNumber(u"M01234567")), false, 408, 257,
     314622},
    {"permit back, Taiwan pass",
     Filled(CardKind::kPermit, SamplePermitCard, WithPassNumber(u"83123456")), false, 404, 259,
     313962},
    {"permit back, no pass number",
     Filled(CardKind::kPermit, SamplePermitCard, WithPassNumber(u"")), false, 404, 259, 313962},
    {"old foreign front", Filled(CardKind::kForeignOld, SampleForeignOldCard), true, 398, 251,
     300250},
    {"old foreign back", Filled(CardKind::kForeignOld, SampleForeignOldCard), false, 394, 251,
     297238},
    {"new foreign front", Filled(CardKind::kForeignNew, SampleForeignNewCard), true, 398, 251,
     300250},
    {"new foreign back", Filled(CardKind::kForeignNew, SampleForeignNewCard), false, 398, 251,
     300250},
};

TEST(FaceFiles, EveryFaceIsABitmapFileOfItsExactSizeAtTwentyFourBits) {
  for (const SavedFace& face : kSavedFaces) {
    SCOPED_TRACE(face.name);
    auto drawer = face.make();
    const std::vector<uint8_t> file = face.front ? drawer->DrawFront() : drawer->DrawBack();
    ASSERT_EQ(file.size(), static_cast<size_t>(face.fileSize));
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
    EXPECT_EQ(Field(file, 34, 4), static_cast<uint32_t>(face.fileSize - 54))
        << "the image size, as GDI leaves it";
  }
}

TEST(FaceFiles, ForeignCardBacksAreTheirTemplatesPixelForPixel) {
  const std::vector<uint8_t> photo = PhotoFileBytes(ProbePhotoColour);
  const struct {
    const char* name;
    std::unique_ptr<FaceDrawer> drawer;
    int templateId;
  } backs[] = {
      {"old", Filled(CardKind::kForeignOld, SampleForeignOldCard)(photo), 2004},
      {"new", Filled(CardKind::kForeignNew, SampleForeignNewCard)(photo), 2008},
  };
  for (const auto& back : backs) {
    SCOPED_TRACE(back.name);
    ASSERT_TRUE(back.drawer->HasPhoto());
    const Pixels face(back.drawer->DrawBack());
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

void WriteJunk(const std::wstring& path, size_t length) {
  const std::vector<uint8_t> junk(length, 1);
  const HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(out, junk.data(), static_cast<DWORD>(junk.size()), &written, nullptr);
  CloseHandle(out);
}

// A mode-1 read's faces through the one pipeline on the GDI canvas and GDI+: each file holds
// exactly this card's face, over whatever an earlier, larger file held.
TEST(FacePipeline, EachFacesFilesReplaceEarlierLargerOnesWhole) {
  ScratchFolder folder;
  for (const wchar_t* name : {L"front.bmp", L"back.bmp", L"front.jpg", L"back.jpg"}) {
    WriteJunk(folder.File(name), 500000);
  }
  const DrawerFactory resident = Filled(CardKind::kResident, SampleResidentCard);
  const std::unique_ptr<CardRecord> record = resident.Record();
  RunCardImagePipeline(GetModuleHandleW(nullptr), folder.path(), *record, resident.kind());
  const struct {
    const wchar_t* name;
    const std::vector<uint8_t>& kept;
  } files[] = {{L"front.bmp", record->FrontFace.bitmap},
               {L"back.bmp", record->BackFace.bitmap},
               {L"front.jpg", record->FrontFace.jpeg},
               {L"back.jpg", record->BackFace.jpeg}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(folder.File(file.name), bytes));
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == file.kept);
  }
  EXPECT_EQ(record->FrontFace.bitmap.size(), 300250u);
  EXPECT_EQ(record->FrontFace.bitmap, resident()->DrawFront());
  EXPECT_EQ(record->FrontFace.jpeg, resident()->Draw(true, 100).jpeg)
      << "the JPEG of the face's own pixels";
  EXPECT_FALSE(record->Base64Front.empty());
}

TEST(FacePipeline, AFaceWithoutItsTemplateLeavesEmptyFilesNeverAnEarlierCards) {
  ScratchFolder folder;
  for (const wchar_t* name : {L"front.bmp", L"back.bmp", L"front.jpg", L"back.jpg"}) {
    WriteJunk(folder.File(name), 1000);
  }
  const std::unique_ptr<CardRecord> record = SampleResidentCard();
  // A module without the face templates among its resources.
  RunCardImagePipeline(GetModuleHandleW(L"kernel32.dll"), folder.path(), *record,
                       CardKind::kResident);
  for (const wchar_t* name : {L"front.bmp", L"back.bmp", L"front.jpg", L"back.jpg"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = {1};
    ASSERT_TRUE(ReadWholeFile(folder.File(name), bytes));
    EXPECT_TRUE(bytes.empty());
  }
  EXPECT_TRUE(record->FrontFace.bitmap.empty());
  EXPECT_TRUE(record->BackFace.jpeg.empty());
}

}  // namespace
}  // namespace test
}  // namespace idmod
