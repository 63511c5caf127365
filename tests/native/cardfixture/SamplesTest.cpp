// The sample cards that ship with the project: each parses, holds what its kind needs, and is
// what its description builds today.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CardDescription.h"
#include "CardFixtureBuild.h"
#include "CardFixtureFile.h"
#include "PhotoBitmap.h"
#include "WltDecoder.h"
#include "WltHeader.h"

namespace idmod::cardfixture {
namespace {

// A file that cannot be opened gives an empty vector rather than an error, so the failure shows up
// in the caller's parse or comparison.
std::vector<uint8_t> ReadSample(const std::string& name) {
  std::ifstream in(std::string(IDMOD_SAMPLES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A field of the text record, trailing spaces removed, as UTF-8 (ASCII fields only).
std::string Field(const std::vector<uint8_t>& text, size_t offset, size_t chars) {
  std::string value;
  // Takes the low byte of each 2-byte character and ignores the high one, which is why other than
  // ASCII text would come out wrong.
  for (size_t i = 0; i < chars; ++i) value.push_back(static_cast<char>(text[offset + 2 * i]));
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// Counts characters up to the last one that is not a space. Unlike Field it looks at both bytes,
// so it also works for Chinese text, where a character such as U+9620 has the low byte of a space.
size_t FieldLength(const std::vector<uint8_t>& text, size_t offset, size_t chars) {
  size_t length = chars;
  while (length > 0 && text[offset + 2 * (length - 1)] == ' ' &&
         text[offset + 2 * (length - 1) + 1] == 0) {
    --length;
  }
  return length;
}

// ISO 7064 MOD 11-2, the check character of an 18-character identity number.
char CheckCharacter(const std::string& first17) {
  // Needs at least 17 digits and ignores what follows, so a full number can be passed. For
  // 361102198706230359 the weighted sum is 289, 289 % 11 is 3, and entry 3 of the string is '9',
  // the number's last character.
  static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (first17[i] - '0') * kWeights[i];
  return "10X98765432"[sum % 11];
}

// False for an empty string, so a blank field does not pass as digits.
bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// What a sample must hold. The name is the stem of its .card and .txt files, and kindByte is the
// byte expected at offset 248 of the text record, a space for the resident cards.
struct Sample {
  const char* name;
  uint8_t kindByte;
  bool fingerprint;
  bool appendedAddress;
};

const Sample kSamples[] = {
    {"resident", ' ', true, true},           {"resident-nofp", ' ', false, false},
    {"resident-longterm", ' ', true, false}, {"foreign-old", 'I', false, false},
    {"foreign-new", 'Y', true, false},       {"permit-hk", 'J', true, false},
    {"permit-macao", 'J', false, false},     {"permit-taiwan", 'J', true, false},
};

sim::CardFixture LoadSample(const char* name) {
  sim::CardFixture card;
  // Not fatal, because the function returns a value; a test that goes on to index the card has to
  // check sizes first.
  EXPECT_TRUE(sim::ParseCardFixture(ReadSample(std::string(name) + ".card"), card)) << name;
  return card;
}

TEST(Samples, ParseAndHoldTheirSections) {
  for (const Sample& s : kSamples) {
    const sim::CardFixture card = LoadSample(s.name);
    // Fatal, so that bytes 248 and 249 are not read from a shorter record.
    ASSERT_EQ(card.text.size(), 256u) << s.name;
    EXPECT_EQ(card.text[248], s.kindByte) << s.name;
    EXPECT_EQ(card.text[249], 0) << s.name;
    EXPECT_EQ(card.hasFingerprint, s.fingerprint) << s.name;
    EXPECT_EQ(!card.appendedAddress.empty(), s.appendedAddress) << s.name;
    // Fatal as well: an oversized photo must not reach the copy into the block.
    ASSERT_LE(card.wlt.size(), 1024u) << s.name;
    std::vector<uint8_t> block(photo::kWltBlockSize, 0);
    std::copy(card.wlt.begin(), card.wlt.end(), block.begin());
    std::vector<uint8_t> bmp(photo::kPhotoBitmapSize);
    EXPECT_EQ(photo::DecodeWltPhoto(block.data(), bmp.data()), photo::WltStatus::kOk) << s.name;
  }
}

TEST(Samples, IdentityNumbersCarryValidCheckCharactersAndTheBirthDate) {
  struct Number {
    const char* sample;
    const char* prefix;
  };
  // An empty prefix matches any number, so those rows check just the digits, the check character
  // and the date.
  const Number numbers[] = {
      {"resident", ""},
      {"resident-nofp", ""},
      {"resident-longterm", ""},
      {"foreign-new", "9"},
      {"permit-hk", "810000"},
      {"permit-macao", "820000"},
      {"permit-taiwan", "830000"},
  };
  for (const Number& n : numbers) {
    const sim::CardFixture card = LoadSample(n.sample);
    const std::string number = Field(card.text, 122, 18);
    // Must stop the test when it fails, since the lines below index up to character 17.
    ASSERT_EQ(number.size(), 18u) << n.sample;
    EXPECT_TRUE(AllDigits(number.substr(0, 17))) << n.sample;
    EXPECT_EQ(number[17], CheckCharacter(number)) << n.sample << " " << number;
    EXPECT_EQ(number.compare(0, std::string(n.prefix).size(), n.prefix), 0) << n.sample;
    // Characters 7 to 14 of the number are the birth date, as 19870623 in 361102198706230359, and
    // must agree with the separate date field at byte 36.
    EXPECT_EQ(number.substr(6, 8), Field(card.text, 36, 8)) << n.sample;
  }
}

TEST(Samples, PermitPassNumbersFollowTheRegion) {
  const sim::CardFixture hk = LoadSample("permit-hk");
  const sim::CardFixture macao = LoadSample("permit-macao");
  const sim::CardFixture taiwan = LoadSample("permit-taiwan");
  // The field is 9 characters wide. Field strips trailing spaces, so the Taiwan number, 8 digits
  // without a letter, comes out with size 8.
  const std::string hkPass = Field(hk.text, 220, 9);
  const std::string macaoPass = Field(macao.text, 220, 9);
  const std::string taiwanPass = Field(taiwan.text, 220, 9);
  EXPECT_TRUE(hkPass.size() == 9 && hkPass[0] == 'H' && AllDigits(hkPass.substr(1))) << hkPass;
  EXPECT_TRUE(macaoPass.size() == 9 && macaoPass[0] == 'M' && AllDigits(macaoPass.substr(1)))
      << macaoPass;
  EXPECT_TRUE(taiwanPass.size() == 8 && AllDigits(taiwanPass)) << taiwanPass;
  // These two characters follow directly on the pass number: 220 + 2 * 9 = 238.
  for (const sim::CardFixture* card : {&hk, &macao, &taiwan}) {
    EXPECT_TRUE(AllDigits(Field(card->text, 238, 2)));
  }
}

TEST(Samples, TextsLongEnoughForTheFacesToWrapAndContinue) {
  // The resident address wraps on the face; the new card's English name spills into the
  // continuation field; the old card's name is about 40 characters.
  EXPECT_GE(FieldLength(LoadSample("resident").text, 52, 35), 30u);
  const sim::CardFixture newCard = LoadSample("foreign-new");
  // The first part must fill all 35 characters and the continuation must not be blank; otherwise
  // the sample would not exercise a name that runs on.
  EXPECT_EQ(FieldLength(newCard.text, 52, 35), 35u);
  EXPECT_GT(FieldLength(newCard.text, 220, 11), 0u);
  const size_t oldName = FieldLength(LoadSample("foreign-old").text, 0, 60);
  EXPECT_GE(oldName, 36u);
  EXPECT_LE(oldName, 44u);
  EXPECT_EQ(Field(LoadSample("foreign-old").text, 152, 3), "CAN");
  // "长期" is U+957F U+671F.
  const std::vector<uint8_t> longTerm = LoadSample("resident-longterm").text;
  // Four bytes for two characters, low byte first. The record is kept in a variable because both
  // iterators must come from the same vector.
  EXPECT_EQ(std::vector<uint8_t>(longTerm.begin() + 204, longTerm.begin() + 208),
            (std::vector<uint8_t>{0x7F, 0x95, 0x1F, 0x67}));
}

TEST(Samples, AreWhatTheirDescriptionsBuild) {
  for (const Sample& s : kSamples) {
    const std::vector<uint8_t> text = ReadSample(std::string(s.name) + ".txt");
    CardDescription description;
    std::string error;
    ASSERT_TRUE(ParseCardDescription(std::string(text.begin(), text.end()), description, error))
        << s.name << ": " << error;
    sim::CardFixture built;
    CardBuildReport report;
    // The samples folder is passed so that files named in a description are found beside it.
    ASSERT_TRUE(BuildCardFixture(description, IDMOD_SAMPLES_DIR, built, report, error))
        << s.name << ": " << error;
    // Compares whole files, so a change to the parser, the record layout, the drawn portrait or
    // the photo encoding that alters a byte shows up here until the samples are made again.
    EXPECT_EQ(sim::SerializeCardFixture(built), ReadSample(std::string(s.name) + ".card"))
        << s.name << " is stale: run tools/cardfixture/make-samples.sh";
  }
}

}  // namespace
}  // namespace idmod::cardfixture
