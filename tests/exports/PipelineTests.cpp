// After a mode-1 read the library folder holds both faces of the card, their
// JPEG forms, and the card record holds the JPEGs' Base64 texts: per card
// kind, through the exports, with the sample cards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base64Decoding.h"
#include "CardFixtureFile.h"
#include "ExportsHost.h"
#include "SampleCardFaces.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using WideFieldFn = int(IDMOD_CALL*)(IDMOD_WCHAR*, int*);

// The library's Base64 texts are ASCII; undecodable text gives no bytes.
Bytes DecodedBase64(const std::u16string& text) {
  return DecodeBase64(std::string(text.begin(), text.end())).value_or(Bytes());
}

// The front face's file of a sample card's kind.
std::string FrontFileOf(const char* card) { return samples::SampleCardFacesOf(card)->frontFile; }

uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_.Load();
    ASSERT_EQ(1, lib_.Call("RDK_InitComm", 1001));
  }
  void TearDown() override { lib_.Call("RDK_CloseComm"); }

  int Read(const char* card, int mode = 1) {
    lib_.PutSampleCard(card);
    return lib_.Call("RDK_Read_Content", mode);
  }

  std::u16string Wide(const char* exportName) {
    auto fn = lib_.Export<WideFieldFn>(exportName);
    std::vector<IDMOD_WCHAR> buffer(1 << 20);
    int size = int(buffer.size() * sizeof(IDMOD_WCHAR));
    if (!fn || fn(buffer.data(), &size) != 1) return u"<not delivered>";
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()));
  }

  Bytes File(const std::string& name) { return ReadFileBytes(lib_.File(name)); }

  HostFolder lib_;
};

struct FaceCase {
  const char* card;
  int frontWidth, frontHeight, backWidth, backHeight;
};

class FacesOfEachKind : public Pipeline, public ::testing::WithParamInterface<FaceCase> {};

// The face files of every kind, and no other kind's.
const char* const kAllFaceFiles[] = {"front.bmp",
                                        "back.bmp",
                                        "ForeignerFront.bmp",
                                        "Foreignerback.bmp",
                                        "NewForeignerFront.bmp",
                                        "NewForeignerback.bmp"};

void ExpectBitmapFile(const Bytes& file, int width, int height) {
  ASSERT_GE(file.size(), 54u);
  size_t row = ((24 * size_t(width) + 31) / 32) * 4;
  EXPECT_EQ(54 + row * height, file.size());
  EXPECT_EQ('B', file[0]);
  EXPECT_EQ('M', file[1]);
  EXPECT_EQ(file.size(), U32(file, 2));
  EXPECT_EQ(54u, U32(file, 10));
  EXPECT_EQ(40u, U32(file, 14));
  EXPECT_EQ(uint32_t(width), U32(file, 18));
  EXPECT_EQ(uint32_t(height), U32(file, 22));
  EXPECT_EQ(24, file[28] | file[29] << 8);
  EXPECT_EQ(0u, U32(file, 30));
}

TEST_P(FacesOfEachKind, ModeOneWritesTheKindsFacesTheirJpegsAndBase64) {
  const FaceCase& c = GetParam();
  // Markers in every face file: those of the other kinds must survive.
  const Bytes marker = {'o', 'l', 'd'};
  for (const char* name : kAllFaceFiles) WriteFileBytes(lib_.File(name), marker);

  ASSERT_EQ(1, Read(c.card));

  const samples::SampleCardFaces& faces = *samples::SampleCardFacesOf(c.card);
  ExpectBitmapFile(File(faces.frontFile), c.frontWidth, c.frontHeight);
  ExpectBitmapFile(File(faces.backFile), c.backWidth, c.backHeight);
  for (const char* name : kAllFaceFiles) {
    if (std::string(name) == faces.frontFile || std::string(name) == faces.backFile) continue;
    EXPECT_EQ(marker, File(name)) << "face file of another kind was touched";
  }

  Bytes frontJpeg = File("front.jpg");
  Bytes backJpeg = File("back.jpg");
  ASSERT_GT(frontJpeg.size(), 1000u);
  ASSERT_GT(backJpeg.size(), 1000u);
  EXPECT_EQ(0xFF, frontJpeg[0]);
  EXPECT_EQ(0xD8, frontJpeg[1]);
  EXPECT_EQ(0xD9, frontJpeg.back());
  EXPECT_EQ(frontJpeg, DecodedBase64(Wide("Getbase64FrontBMPDataU")));
  EXPECT_EQ(backJpeg, DecodedBase64(Wide("Getbase64backBMPDataU")));

  auto backAnsi = lib_.Export<int(IDMOD_CALL*)(char*, int*)>("Getbase64backBMPData");
  std::vector<char> narrow(1 << 20);
  int size = int(narrow.size());
  ASSERT_EQ(1, backAnsi(narrow.data(), &size));
  EXPECT_EQ(std::string(narrow.data()).size() + 1, size_t(size));
  std::u16string asWide(narrow.data(), narrow.data() + size - 1);
  EXPECT_EQ(backJpeg, DecodedBase64(asWide));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, FacesOfEachKind,
    ::testing::Values(FaceCase{"resident", 398, 251, 398, 251},
                      FaceCase{"permit-hk", 403, 255, 408, 257},
                      FaceCase{"permit-macao", 403, 255, 408, 257},
                      FaceCase{"permit-taiwan", 403, 255, 404, 259},
                      FaceCase{"foreign-old", 398,
                               251, 394, 251},
                      FaceCase{"foreign-new", 398, 251, 398, 251}));

TEST_F(Pipeline, OtherModesLeaveTheFacesAlone) {
  for (int mode : {2, 3, 4, 0}) {
    for (const char* name : kAllFaceFiles) RemoveFile(lib_.File(name));
    RemoveFile(lib_.File("front.jpg"));
    ASSERT_EQ(1, Read("resident", mode));
    for (const char* name : kAllFaceFiles) EXPECT_FALSE(fs::exists(lib_.File(name))) << mode;
    EXPECT_FALSE(fs::exists(lib_.File("front.jpg"))) << mode;
    EXPECT_EQ(u" ", Wide("Getbase64FrontBMPDataU")) << mode;
    EXPECT_EQ(u" ", Wide("Getbase64backBMPDataU")) << mode;
  }
}

TEST_F(Pipeline, DrawingTheSameCardTwiceGivesTheSameBytes) {
  for (const char* card : {"resident", "permit-hk", "foreign-old", "foreign-new"}) {
    ASSERT_EQ(1, Read(card));
    Bytes front = File(FrontFileOf(card));
    Bytes jpeg = File("front.jpg");
    ASSERT_EQ(1, Read(card));
    EXPECT_EQ(front, File(FrontFileOf(card))) << "front of " << card;
    EXPECT_EQ(jpeg, File("front.jpg"));
  }
}

// A card whose photo does not decode: a copy of a sample with its photo block
// spoiled.
Bytes WithoutDecodablePhoto(const char* card) {
  sim::CardFixture fixture;
  EXPECT_TRUE(sim::ParseCardFixture(ReadFileBytes(SampleCardPath(card)), fixture));
  fixture.wlt.assign(1024, 0x5A);
  return sim::SerializeCardFixture(fixture);
}

// The faces must never show an earlier holder's photo: a card without a
// decodable photo read after one with a photo gives the very same faces as
// when it is the first card ever read.
TEST(PhotoOnTheFace, IsNeverAnEarlierCardsPhoto) {
  for (const char* card : {"resident", "permit-hk", "foreign-old", "foreign-new"}) {
    const std::string front = FrontFileOf(card);
    Bytes alone;
    {
      HostFolder lib;
      lib.Load();
      ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
      lib.PutCard(WithoutDecodablePhoto(card));
      ASSERT_EQ(1, lib.Call("RDK_Read_Content", 1));
      alone = ReadFileBytes(lib.File(front));
    }
    HostFolder lib;
    lib.Load();
    ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
    lib.PutSampleCard(card);
    ASSERT_EQ(1, lib.Call("RDK_Read_Content", 1));
    Bytes withPhoto = ReadFileBytes(lib.File(front));
    lib.PutCard(WithoutDecodablePhoto(card));
    ASSERT_EQ(1, lib.Call("RDK_Read_Content", 1));
    Bytes afterPhoto = ReadFileBytes(lib.File(front));
    ASSERT_FALSE(alone.empty());
    EXPECT_NE(alone, withPhoto) << "the sample's photo should show on its face";
    EXPECT_EQ(alone, afterPhoto) << "an earlier card's photo is on the face";
  }
}

}  // namespace
}  // namespace idmod::exports
