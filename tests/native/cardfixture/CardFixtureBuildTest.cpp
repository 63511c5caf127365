/*
 * Runs description text through ParseCardDescription and BuildCardFixture and checks the sections
 * of the resulting sim::CardFixture. The Build helper joins the two steps, and PhotoDecodes proves
 * a photo by decoding it instead of comparing bytes. Tests that name photo or fingerprint files
 * put them into a TempFolder and pass its path along. One test also serializes the fixture and
 * parses it back, and another searches the serialized bytes for section tags.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CardFixtureBuild.h"
#include "PhotoBitmap.h"
#include "TextRecordBuilder.h"
#include "WltDecoder.h"
#include "WltHeader.h"

namespace idmod::cardfixture {
namespace {

// A folder that lives as long as the object. Its name comes from the running test, so create it
// inside a test body, where current_test_info() is not null. Two in one test would share a path,
// and the second would wipe the first.
class TempFolder {
 public:
  TempFolder() {
    path_ =
        std::filesystem::temp_directory_path() /
        ("cardfixture-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left under the same name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string Path() const { return path_.string(); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // Binary mode keeps bytes equal to a newline from being translated on Windows.
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

// False can come from either step, and error then tells which rule was broken. The folder is where
// file names in the description are looked up; the build report is dropped.
bool Build(const std::string& text, sim::CardFixture& fixture, std::string& error,
           const std::string& folder = "") {
  CardDescription description;
  if (!ParseCardDescription(text, description, error)) return false;
  CardBuildReport report;
  return BuildCardFixture(description, folder, fixture, report, error);
}

bool PhotoDecodes(const std::vector<uint8_t>& wlt) {
  // The decoder takes a full block, so a shorter photo is padded with zeros. The input must not be
  // longer than the block, since std::copy does not check.
  std::vector<uint8_t> block(photo::kWltBlockSize, 0);
  std::copy(wlt.begin(), wlt.end(), block.begin());
  std::vector<uint8_t> bmp(photo::kPhotoBitmapSize);
  return photo::DecodeWltPhoto(block.data(), bmp.data()) == photo::WltStatus::kOk;
}

TEST(CardFixtureBuild, ResidentCardWithEverySection) {
  sim::CardFixture fixture;
  std::string error;
  ASSERT_TRUE(
      Build("kind = resident\nPeopleName = 陈思远\nPeopleIDCode = 361102198706230359\n"
            "raw = 30 31 00\nphoto = portrait:1\nfingerprint = synthetic\n"
            "AppendedAddress = 北京\n",
            fixture, error))
      << error;
  // The expected record sets kSexCode although the text never names it: the raw line writes 31 00,
  // the UTF-16 form of "1", at byte 30, right behind the name's 15 characters of 2 bytes.
  TextRecordBuilder expected(CardKind::kResident);
  expected.Set(TextField::kPeopleName, u"陈思远");
  expected.Set(TextField::kPeopleIDCode, u"361102198706230359");
  expected.Set(TextField::kSexCode, u"1");
  EXPECT_EQ(fixture.text, expected.Build());
  EXPECT_LE(fixture.wlt.size(), 1024u);
  EXPECT_TRUE(PhotoDecodes(fixture.wlt));
  EXPECT_TRUE(fixture.hasFingerprint);
  EXPECT_EQ(fixture.fingerprint.size(), 1024u);
  EXPECT_EQ(fixture.appendedAddress, (std::vector<uint8_t>{0xB1, 0xB1, 0xBE, 0xA9}));  // GBK

  sim::CardFixture parsed;
  ASSERT_TRUE(sim::ParseCardFixture(sim::SerializeCardFixture(fixture), parsed));
  EXPECT_EQ(parsed.text, fixture.text);
  EXPECT_EQ(parsed.wlt, fixture.wlt);
  EXPECT_TRUE(parsed.hasFingerprint);
}

TEST(CardFixtureBuild, CardWithoutPhotoFingerprintOrMessageHasNoSuchSections) {
  sim::CardFixture fixture;
  std::string error;
  ASSERT_TRUE(Build("kind = permit\nphoto = none\n", fixture, error)) << error;
  EXPECT_TRUE(fixture.wlt.empty());
  EXPECT_FALSE(fixture.hasFingerprint);
  EXPECT_TRUE(fixture.appendedAddress.empty());
  // An absent section must leave no tag at all, not a tag with an empty body, so the tags are
  // searched for in the whole file.
  const std::vector<uint8_t> bytes = sim::SerializeCardFixture(fixture);
  const std::string file(bytes.begin(), bytes.end());
  EXPECT_EQ(file.find("FPRT"), std::string::npos);
  EXPECT_EQ(file.find("WLT "), std::string::npos);
  EXPECT_EQ(file.find("APPM"), std::string::npos);
}

// The reader module hands the message over in a 128-byte buffer that must keep a zero byte.
TEST(CardFixtureBuild, AppendedAddressIsGbkOfAtMost127Bytes) {
  struct Case {
    std::string text;
    bool accepted;
    const char* message;
  };
  std::string chars63, chars64;
  for (int i = 0; i < 63; ++i) chars63 += "路";
  chars64 = chars63 + "路";
  // The character takes 2 bytes in GBK: 63 of them make 126, one ASCII digit more makes 127 and
  // still fits, and 64 make 128. The last row fails for its emoji, not its length.
  const Case cases[] = {
      {chars63, true, ""},
      {chars63 + "1", true, ""},
      {chars64, false, "128 bytes in GBK, at most 127 fit"},
      {"笑\xF0\x9F\x98\x80", false, "characters that GBK cannot represent"},
  };
  for (const Case& c : cases) {
    sim::CardFixture fixture;
    std::string error;
    const bool built =
        Build("kind = resident\nphoto = none\nAppendedAddress = " + c.text + "\n", fixture, error);
    EXPECT_EQ(built, c.accepted) << c.text;
    if (!c.accepted) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

TEST(CardFixtureBuild, SyntheticFingerprintDiffersPerHolderAndStaysTheSame) {
  auto fingerprint = [](const char* number) {
    sim::CardFixture fixture;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns void and cannot be used in a lambda
    // that returns a value.
    EXPECT_TRUE(Build(std::string("kind = resident\nPeopleIDCode = ") + number +
                          "\nphoto = none\nfingerprint = synthetic\n",
                      fixture, error));
    return fixture.fingerprint;
  };
  EXPECT_EQ(fingerprint("361102198706230359"), fingerprint("361102198706230359"));
  EXPECT_NE(fingerprint("361102198706230359"), fingerprint("361102199502110464"));
}

TEST(CardFixtureBuild, ReadsFingerprintAndPhotoFilesBesideTheDescription) {
  TempFolder folder;
  // 700 bytes, below the 1024 limit: the comparison further down shows that a short file is taken
  // as it is, without padding.
  const std::vector<uint8_t> finger(700, 0x5C);
  folder.Write("fp.dat", finger);
  // One byte over the limit.
  folder.Write("big.dat", std::vector<uint8_t>(1025, 1));
  // A 51 x 63 picture in a binary PPM, scaled up to the photo's size.
  std::string ppm = "P6\n51 63\n255\n";
  // Appends one pixel of three bytes. The braces build a string from the three characters, and the
  // middle one varies so the picture is not flat.
  for (int i = 0; i < 51 * 63; ++i) ppm += std::string{char(180), char(i % 200), char(90)};
  folder.Write("holder.ppm", std::vector<uint8_t>(ppm.begin(), ppm.end()));

  sim::CardFixture fixture;
  std::string error;
  ASSERT_TRUE(Build("kind = resident\nphoto = holder.ppm\nfingerprint = file:fp.dat\n", fixture,
                    error, folder.Path()))
      << error;
  EXPECT_EQ(fixture.fingerprint, finger);
  EXPECT_TRUE(PhotoDecodes(fixture.wlt));

  // From here on each build fails for one reason; the photo is none while the fingerprint file is
  // at fault.
  EXPECT_FALSE(Build("kind = resident\nphoto = none\nfingerprint = file:big.dat\n", fixture, error,
                     folder.Path()));
  EXPECT_NE(error.find("at most 1024 bytes"), std::string::npos) << error;
  EXPECT_FALSE(Build("kind = resident\nphoto = none\nfingerprint = file:missing.dat\n", fixture,
                     error, folder.Path()));
  EXPECT_FALSE(Build("kind = resident\nphoto = missing.png\n", fixture, error, folder.Path()));
  EXPECT_NE(error.find("cannot read the picture"), std::string::npos) << error;
}

}  // namespace
}  // namespace idmod::cardfixture
