/*
 * Feeds description text to ParseCardDescription and checks the CardDescription it fills or the
 * error text it returns. For accepted input, text values are looked up with FieldValue in the
 * parsed field list, while photo, fingerprint, raw bytes and message are read from their own
 * members. Refused input comes from a table that pairs a text with a fragment of its error. Kind
 * has to be the first key, because it decides which later keys and lengths are valid.
 */
#include <gtest/gtest.h>

#include <string>

#include "CardDescription.h"

namespace idmod::cardfixture {
namespace {

// Scans the whole list without stopping, so the last entry wins if a field occurs twice. The
// result points into d.fields and is null for an absent field; look it up again after d has been
// parsed anew.
const std::u16string* FieldValue(const CardDescription& d, TextField field) {
  const std::u16string* found = nullptr;
  for (const auto& [f, value] : d.fields) {
    if (f == field) found = &value;
  }
  return found;
}

TEST(CardDescription, ReadsFieldsPhotoFingerprintAndMessage) {
  // Mixes what a text editor may leave behind: a UTF-8 byte order mark, a comment, a blank line,
  // CRLF and bare LF endings, and keys with or without spaces around the equals sign. The first
  // key still counts as first after the comment.
  const std::string text =
      "\xEF\xBB\xBF# a permit\r\n"
      "kind = permit\r\n"
      "\r\n"
      "PeopleName = 何嘉豪\r\n"
      "PeopleAddress = \"  两边有空格  \"\r\n"
      "PeopleIDCode = 810000199009180135\n"
      "IssuesNum=01\n"
      "raw = 32 41 00 42 00\n"
      "raw = 0 00 00\n"
      "photo = portrait:42:white\n"
      "fingerprint = synthetic\n"
      "AppendedAddress = 北京\n";
  CardDescription d;
  std::string error;
  ASSERT_TRUE(ParseCardDescription(text, d, error)) << error;
  EXPECT_EQ(d.kind, CardKind::kPermit);
  ASSERT_NE(FieldValue(d, TextField::kPeopleName), nullptr);
  EXPECT_EQ(*FieldValue(d, TextField::kPeopleName), u"何嘉豪");
  // The quotes keep the outer spaces and are not part of the value.
  EXPECT_EQ(*FieldValue(d, TextField::kPeopleAddress), u"  两边有空格  ");
  EXPECT_EQ(*FieldValue(d, TextField::kIssuesNum), u"01");
  EXPECT_EQ(d.holderNumber, "810000199009180135");
  // Raw is the key that may repeat: both lines are kept in file order, with a decimal offset and
  // hexadecimal bytes.
  ASSERT_EQ(d.raw.size(), 2u);
  EXPECT_EQ(d.raw[0].offset, 32u);
  EXPECT_EQ(d.raw[0].bytes, (std::vector<uint8_t>{0x41, 0x00, 0x42, 0x00}));
  EXPECT_EQ(d.raw[1].offset, 0u);
  EXPECT_EQ(d.photo.type, PhotoSource::Type::kPortrait);
  EXPECT_EQ(d.photo.seed, 42u);
  EXPECT_EQ(d.photo.background, PortraitBackground::kWhite);
  EXPECT_EQ(d.fingerprint.type, FingerprintSource::Type::kSynthetic);
  EXPECT_EQ(d.appendedAddress, "北京");
}

TEST(CardDescription, PhotoAndFingerprintForms) {
  struct Case {
    const char* lines;
    PhotoSource::Type photo;
    FingerprintSource::Type fingerprint;
    const char* path;
  };
  const Case cases[] = {
      {"photo = none\n", PhotoSource::Type::kNone, FingerprintSource::Type::kNone, ""},
      {"photo = portrait:7\nfingerprint = none\n", PhotoSource::Type::kPortrait,
       FingerprintSource::Type::kNone, ""},
      {"photo = faces/holder.png\n", PhotoSource::Type::kFile, FingerprintSource::Type::kNone,
       "faces/holder.png"},
      {"photo = none\nfingerprint = file:fp.dat\n", PhotoSource::Type::kNone,
       FingerprintSource::Type::kFile, "fp.dat"},
  };
  // The kind line is put in front here, so the rows hold just the lines under test. The first and
  // third rows also show that a missing fingerprint line means none.
  for (const Case& c : cases) {
    CardDescription d;
    std::string error;
    ASSERT_TRUE(ParseCardDescription(std::string("kind = resident\n") + c.lines, d, error))
        << c.lines << error;
    EXPECT_EQ(d.photo.type, c.photo) << c.lines;
    EXPECT_EQ(d.fingerprint.type, c.fingerprint) << c.lines;
    // Compares one path per row: the photo's if the photo is a file, otherwise the fingerprint's.
    // A row naming two files would have its fingerprint path unchecked.
    EXPECT_EQ(d.photo.type == PhotoSource::Type::kFile ? d.photo.path : d.fingerprint.path, c.path);
  }
}

// The new card's name field holds 35 characters and its continuation 11 more; the decoders put
// the two back together without a separator, so the split is exact.
TEST(CardDescription, EnglishNameOfTheNewCardIsSplitAfter35Characters) {
  // 44 characters. The first 35 end with MAXIMILIAN, so the remaining 9 begin with the space
  // before JOHANNES; trimming that space would join the two names when the parts are put together.
  const std::u16string name = u"VAN DER HOEVEN-ASHWORTH, MAXIMILIAN JOHANNES";
  CardDescription d;
  std::string error;
  ASSERT_TRUE(ParseCardDescription(
      "kind = foreign-new\nEnglishName = VAN DER HOEVEN-ASHWORTH, MAXIMILIAN JOHANNES\n"
      "photo = none\n",
      d, error))
      << error;
  ASSERT_NE(FieldValue(d, TextField::kPeopleName), nullptr);
  ASSERT_NE(FieldValue(d, TextField::kStandbyEName), nullptr);
  EXPECT_EQ(*FieldValue(d, TextField::kPeopleName), name.substr(0, 35));
  EXPECT_EQ(*FieldValue(d, TextField::kStandbyEName), name.substr(35));

  // Parses into the same d on purpose: the continuation found above must be gone afterwards, so a
  // parse may not leave old fields behind.
  ASSERT_TRUE(ParseCardDescription("kind = foreign-new\nEnglishName = SHORT NAME\nphoto = none\n",
                                   d, error));
  EXPECT_EQ(*FieldValue(d, TextField::kPeopleName), u"SHORT NAME");
  EXPECT_EQ(FieldValue(d, TextField::kStandbyEName), nullptr);

  // The old card takes all 60 characters in one field, so no split happens.
  ASSERT_TRUE(ParseCardDescription(
      "kind = foreign-old\nEnglishName = " + std::string(60, 'N') + "\nphoto = none\n", d, error));
  EXPECT_EQ(*FieldValue(d, TextField::kPeopleName), std::u16string(60, u'N'));
}

TEST(CardDescription, RejectsWhatIsNotACardOfItsKind) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Line numbers count from 1. Several rows sit just past a limit: 16 characters for a
  // 15-character name, 47 for an English name of 35 + 11 = 46, and 7 raw bytes at offset 250,
  // which would end at 257 in a 256-byte record. C3 28 lacks a continuation byte, and ED A0 80
  // would encode a surrogate, which UTF-8 forbids. The missing photo and missing kind show up at
  // the end of the text, so their messages carry no line number.
  const Case cases[] = {
      {"PeopleName = A\nkind = resident\nphoto = none\n", "line 1: the first key must be kind"},
      {"kind = passport\n", "line 1: unknown kind passport"},
      {"kind = resident\nNickName = A\n", "line 2: unknown key NickName"},
      {"kind = resident\nPeopleName = A\nPeopleName = B\n", "line 3: PeopleName given twice"},
      {"kind = resident\nPassCheckID = H12345678\n", "line 2: this kind of card has no field"},
      {"kind = foreign-new\nDepartment = X\n", "line 2: this kind of card has no field"},
      {"kind = resident\nPeopleName = 一二三四五六七八九十一二三四五六\n",
       "line 2: PeopleName holds 15 characters, the value has 16"},
      {"kind = resident\nPeopleName = \xC3\x28\n", "line 2: PeopleName is not valid UTF-8"},
      {"kind = resident\nAppendedAddress = \xED\xA0\x80\n", "line 2: AppendedAddress is not"},
      {"kind = resident\nphoto = portrait:abc\n", "line 2: portrait:<seed>[:white]"},
      {"kind = resident\nphoto = portrait:1:blue\n", "line 2: portrait:<seed>[:white]"},
      {"kind = resident\nfingerprint = maybe\n", "line 2: fingerprint = none"},
      {"kind = resident\nraw = 300 00\n", "line 2: raw needs a decimal offset"},
      {"kind = resident\nraw = 250 00 00 00 00 00 00 00\n", "line 2: raw bytes run past"},
      {"kind = resident\nraw = 10 GG\n", "line 2: raw bytes are two hexadecimal digits"},
      {"kind = resident\nraw = 10\n", "line 2: raw needs an offset and bytes"},
      {"kind = resident\njust text\n", "line 2: expected key = value"},
      {"kind = resident\nPeopleName = A\n", "no photo given"},
      {"kind = resident\nEnglishName = A\n", "line 2: EnglishName is for the foreign cards"},
      {"kind = foreign-new\nPeopleName = A\nEnglishName = B\n", "line 3: EnglishName and"},
      {"kind = foreign-new\nEnglishName = "
       "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTU\n",
       "line 2: EnglishName holds 46 characters on this card, the value has 47"},
      {"", "no kind given"},
  };
  for (const Case& c : cases) {
    CardDescription d;
    std::string error;
    EXPECT_FALSE(ParseCardDescription(c.text, d, error)) << c.text;
    // Looks for a fragment, so the wording after it can change without breaking the row.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
  }
}

}  // namespace
}  // namespace idmod::cardfixture
