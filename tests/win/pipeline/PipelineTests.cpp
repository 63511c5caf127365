// After a mode-1 read the library folder holds both faces of the card, their
// JPEG forms, and the card record holds the JPEGs' Base64 texts: per card
// kind, through the exports, with the sample cards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base64Decoding.h"
#include "CardFixtureFile.h"
#include "LibraryFolder.h"

namespace idmod::test {
namespace {

using Bytes = std::vector<uint8_t>;
using WideFieldFn = int(__stdcall*)(wchar_t*, int*);

// The library's Base64 texts are ASCII; undecodable text gives no bytes.
Bytes DecodedBase64(const std::wstring& text) {
  return DecodeBase64(std::string(text.begin(), text.end())).value_or(Bytes());
}

// The front face's file of a sample card's kind.
std::wstring FrontFileOf(const std::wstring& card) {
  // Only the two foreign kinds have front files of their own; resident cards and permits share
  // front.bmp.
  if (card == L"foreign-old") return L"ForeignerFront.bmp";
  if (card == L"foreign-new") return L"NewForeignerFront.bmp";
  return L"front.bmp";
}

uint32_t U32(const Bytes& b, size_t at) {
  // Reads four bytes, lowest first, so 36 00 00 00 in hex gives 54. The top byte is widened to
  // unsigned before the shift, because a value of 0x80 or more would otherwise reach the sign bit
  // of an int. The caller must make sure that at + 3 is inside the data.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// GoogleTest builds a new object for each test, so each one starts with its own folder, a freshly
// loaded library and an open port.
class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_.Load();
    // A fatal failure here keeps the test body from running against a closed port.
    ASSERT_EQ(1, lib_.Call("RDK_InitComm", 1001));
  }
  void TearDown() override { lib_.Call("RDK_CloseComm"); }

  // The card is swapped while the port stays open, and the read that follows picks up the new one.
  int Read(const wchar_t* card, int mode = 1) {
    lib_.PutCardFile(SampleCardPath(card));
    return lib_.Call("RDK_Read_Content", mode);
  }

  std::wstring Wide(const char* exportName) {
    auto fn = lib_.Export<WideFieldFn>(exportName);
    std::vector<wchar_t> buffer(1 << 20);
    int size = int(buffer.size() * sizeof(wchar_t));
    // The marker differs from an empty text and from the single space the exports deliver when
    // there is no picture, so a refused call cannot pass for either.
    if (!fn || fn(buffer.data(), &size) != 1) return L"<not delivered>";
    return std::wstring(buffer.data());
  }

  Bytes File(const wchar_t* name) { return ReadFileBytes(lib_.File(name)); }

  LibraryFolder lib_;
};

struct FaceCase {
  const wchar_t* card;
  const wchar_t* front;
  const wchar_t* back;
  int frontWidth, frontHeight, backWidth, backHeight;
};

// Pipeline is already a test class, so only the parameter interface is added; TestWithParam would
// bring in a second test base.
class FacesOfEachKind : public Pipeline, public ::testing::WithParamInterface<FaceCase> {};

// The face files of every kind, and no other kind's.
const wchar_t* const kAllFaceFiles[] = {L"front.bmp",
                                        L"back.bmp",
                                        L"ForeignerFront.bmp",
                                        L"Foreignerback.bmp",
                                        L"NewForeignerFront.bmp",
                                        L"NewForeignerback.bmp"};

void ExpectBitmapFile(const Bytes& file, int width, int height) {
  // The header is 14 bytes of file header plus 40 of info header, without a palette. A shorter
  // file ends the check here, before the fixed offsets below are read.
  ASSERT_GE(file.size(), 54u);
  // Rows are padded to a multiple of 4 bytes. A width of 398 has 1194 bytes of pixels and a row of
  // 1196, so with 251 rows the file has 54 + 300196 = 300250 bytes.
  size_t row = ((24 * size_t(width) + 31) / 32) * 4;
  EXPECT_EQ(54 + row * height, file.size());
  EXPECT_EQ('B', file[0]);
  EXPECT_EQ('M', file[1]);
  EXPECT_EQ(file.size(), U32(file, 2));
  EXPECT_EQ(54u, U32(file, 10));
  EXPECT_EQ(40u, U32(file, 14));
  EXPECT_EQ(uint32_t(width), U32(file, 18));
  // The height is stored as a positive number, which in this format means the bottom row comes
  // first.
  EXPECT_EQ(uint32_t(height), U32(file, 22));
  EXPECT_EQ(24, file[28] | file[29] << 8);
  // Zero means uncompressed pixels, which is why the size can be worked out from width and height
  // alone.
  EXPECT_EQ(0u, U32(file, 30));
}

TEST_P(FacesOfEachKind, ModeOneWritesTheKindsFacesTheirJpegsAndBase64) {
  const FaceCase& c = GetParam();
  // Markers in every face file: those of the other kinds must survive.
  const Bytes marker = {'o', 'l', 'd'};
  for (const wchar_t* name : kAllFaceFiles) WriteFileBytes(lib_.File(name), marker);

  ASSERT_EQ(1, Read(c.card));

  // The three-byte marker would fail the size check, so passing proves that this kind's file was
  // really replaced.
  ExpectBitmapFile(File(c.front), c.frontWidth, c.frontHeight);
  ExpectBitmapFile(File(c.back), c.backWidth, c.backHeight);
  for (const wchar_t* name : kAllFaceFiles) {
    if (std::wstring(name) == c.front || std::wstring(name) == c.back) continue;
    EXPECT_EQ(marker, File(name)) << "face file of another kind was touched";
  }

  Bytes frontJpeg = File(L"front.jpg");
  Bytes backJpeg = File(L"back.jpg");
  ASSERT_GT(frontJpeg.size(), 1000u);
  ASSERT_GT(backJpeg.size(), 1000u);
  // A JPEG begins with FF D8 and ends with FF D9. The size checks above make these positions valid
  // to read.
  EXPECT_EQ(0xFF, frontJpeg[0]);
  EXPECT_EQ(0xD8, frontJpeg[1]);
  EXPECT_EQ(0xD9, frontJpeg.back());
  // The decoded text must equal the file byte for byte, so both have to come from one and the same
  // encoding.
  EXPECT_EQ(frontJpeg, DecodedBase64(Wide("Getbase64FrontBMPDataU")));
  EXPECT_EQ(backJpeg, DecodedBase64(Wide("Getbase64backBMPDataU")));

  auto backAnsi = lib_.Export<int(__stdcall*)(char*, int*)>("Getbase64backBMPData");
  std::vector<char> narrow(1 << 20);
  int size = int(narrow.size());
  ASSERT_EQ(1, backAnsi(narrow.data(), &size));
  // The ANSI export counts bytes including the terminator, so the returned size is the text length
  // plus one. The widening below leaves that last byte out.
  EXPECT_EQ(std::string(narrow.data()).size() + 1, size_t(size));
  std::wstring asWide(narrow.data(), narrow.data() + size - 1);
  EXPECT_EQ(backJpeg, DecodedBase64(asWide));
}

// Front and back need not be the same size: the permits share a front of 403 by 255, but the back
// is 408 by 257 for two of them and 404 by 259 for permit-taiwan.
INSTANTIATE_TEST_SUITE_P(
    Samples, FacesOfEachKind,
    ::testing::Values(FaceCase{L"resident", L"front.bmp", L"back.bmp", 398, 251, 398, 251},
                      FaceCase{L"permit-hk", L"front.bmp", L"back.bmp", 403, 255, 408, 257},
                      FaceCase{L"permit-macao", L"front.bmp", L"back.bmp", 403, 255, 408, 257},
                      FaceCase{L"permit-taiwan", L"front.bmp", L"back.bmp", 403, 255, 404, 259},
                      FaceCase{L"foreign-old", L"ForeignerFront.bmp", L"Foreignerback.bmp", 398,
                               251, 394, 251},
                      FaceCase{L"foreign-new", L"NewForeignerFront.bmp", L"NewForeignerback.bmp",
                               398, 251, 398, 251}));

TEST_F(Pipeline, OtherModesLeaveTheFacesAlone) {
  for (int mode : {2, 3, 4, 0}) {
    // The modes share one folder, so leftovers are removed before each read; otherwise an old file
    // would look like a new one.
    for (const wchar_t* name : kAllFaceFiles) DeleteFileW(lib_.File(name).c_str());
    DeleteFileW(lib_.File(L"front.jpg").c_str());
    ASSERT_EQ(1, Read(L"resident", mode));
    for (const wchar_t* name : kAllFaceFiles) EXPECT_FALSE(FileExists(lib_.File(name))) << mode;
    EXPECT_FALSE(FileExists(lib_.File(L"front.jpg"))) << mode;
    // The export still succeeds and delivers a single space, so a host must not take that answer
    // for a picture.
    EXPECT_EQ(L" ", Wide("Getbase64FrontBMPDataU")) << mode;
    EXPECT_EQ(L" ", Wide("Getbase64backBMPDataU")) << mode;
  }
}

TEST_F(Pipeline, DrawingTheSameCardTwiceGivesTheSameBytes) {
  for (const wchar_t* card : {L"resident", L"permit-hk", L"foreign-old", L"foreign-new"}) {
    ASSERT_EQ(1, Read(card));
    Bytes front = File(FrontFileOf(card).c_str());
    Bytes jpeg = File(L"front.jpg");
    // The same library instance draws the card again, so state left by the first drawing would
    // show up as a difference in the bytes.
    ASSERT_EQ(1, Read(card));
    EXPECT_EQ(front, File(FrontFileOf(card).c_str()))
        << "front of " << std::string(card, card + wcslen(card));
    EXPECT_EQ(jpeg, File(L"front.jpg"));
  }
}

// A card whose photo does not decode: a copy of a sample with its photo block
// spoiled.
Bytes WithoutDecodablePhoto(const wchar_t* card) {
  sim::CardFixture fixture;
  // A non-fatal check, because GoogleTest's ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(sim::ParseCardFixture(ReadFileBytes(SampleCardPath(card)), fixture));
  // The block keeps its 1024 bytes and only the content is ruined, so the card is still read
  // successfully and just the photo fails to decode.
  fixture.wlt.assign(1024, 0x5A);
  return sim::SerializeCardFixture(fixture);
}

// The faces must never show an earlier holder's photo: a card without a
// decodable photo read after one with a photo gives the very same faces as
// when it is the first card ever read.
TEST(PhotoOnTheFace, IsNeverAnEarlierCardsPhoto) {
  for (const wchar_t* card : {L"resident", L"permit-hk", L"foreign-old", L"foreign-new"}) {
    const std::wstring front = FrontFileOf(card);
    Bytes alone;
    {
      // This library lives in its own block and is gone before the next one loads, so the
      // reference face comes from an instance that never saw a photo.
      LibraryFolder lib;
      lib.Load();
      ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
      lib.PutCard(WithoutDecodablePhoto(card));
      ASSERT_EQ(1, lib.Call("RDK_Read_Content", 1));
      alone = ReadFileBytes(lib.File(front));
    }
    LibraryFolder lib;
    lib.Load();
    ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
    lib.PutCardFile(SampleCardPath(card));
    ASSERT_EQ(1, lib.Call("RDK_Read_Content", 1));
    Bytes withPhoto = ReadFileBytes(lib.File(front));
    lib.PutCard(WithoutDecodablePhoto(card));
    ASSERT_EQ(1, lib.Call("RDK_Read_Content", 1));
    Bytes afterPhoto = ReadFileBytes(lib.File(front));
    // Two empty results would compare equal, so the reference must be a real file before the
    // comparisons mean anything.
    ASSERT_FALSE(alone.empty());
    // If the photo made no difference to the face, the equality below would prove nothing.
    EXPECT_NE(alone, withPhoto) << "the sample's photo should show on its face";
    EXPECT_EQ(alone, afterPhoto) << "an earlier card's photo is on the face";
  }
}

}  // namespace
}  // namespace idmod::test
