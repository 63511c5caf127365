#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/kinds/CardKindTable.h"

namespace {

using idmod::CardKind;
using idmod::CardKindRules;
using idmod::RulesOf;
using idmod::TextField;

// The text records as the cards hold them: field, byte offset, byte width, trimmed.
struct Row {
  CardKind kind;
  TextField field;
  size_t offset;
  size_t width;
  bool trimmed;
};

// Offsets and widths count bytes, two to a character, so a width of 30 holds 15 characters. The
// rows of a kind stand by rising offset and may leave gaps: on kPermit the sex code ends at 30 + 2
// = 32 and the birthday starts at 36, so bytes 32 to 35 have no row. The same bytes can mean
// different things: offset 52 is the address on kPermit but the untrimmed name on kForeignNew.
const Row kCardLayouts[] = {
    {CardKind::kResident, TextField::kPeopleName, 0, 30, true},
    {CardKind::kResident, TextField::kSexCode, 30, 2, true},
    {CardKind::kResident, TextField::kNationCode, 32, 4, true},
    {CardKind::kResident, TextField::kPeopleBirthday, 36, 16, true},
    {CardKind::kResident, TextField::kPeopleAddress, 52, 70, true},
    {CardKind::kResident, TextField::kPeopleIDCode, 122, 36, true},
    {CardKind::kResident, TextField::kDepartment, 158, 30, true},
    {CardKind::kResident, TextField::kStartDate, 188, 16, true},
    {CardKind::kResident, TextField::kEndDate, 204, 16, true},
    {CardKind::kForeignOld, TextField::kPeopleName, 0, 120, true},
    {CardKind::kForeignOld, TextField::kSexCode, 120, 2, false},
    {CardKind::kForeignOld, TextField::kPeopleIDCode, 122, 30, true},
    {CardKind::kForeignOld, TextField::kNationalityCode, 152, 6, false},
    {CardKind::kForeignOld, TextField::kChineseName, 158, 30, true},
    {CardKind::kForeignOld, TextField::kStartDate, 188, 16, true},
    {CardKind::kForeignOld, TextField::kEndDate, 204, 16, true},
    {CardKind::kForeignOld, TextField::kPeopleBirthday, 220, 16, true},
    {CardKind::kForeignOld, TextField::kCertVersion, 236, 4, false},
    {CardKind::kForeignOld, TextField::kDepartment, 240, 8, false},
    {CardKind::kPermit, TextField::kPeopleName, 0, 30, true},
    {CardKind::kPermit, TextField::kSexCode, 30, 2, true},
    {CardKind::kPermit, TextField::kPeopleBirthday, 36, 16, true},
    {CardKind::kPermit, TextField::kPeopleAddress, 52, 70, true},
    {CardKind::kPermit, TextField::kPeopleIDCode, 122, 36, true},
    {CardKind::kPermit, TextField::kDepartment, 158, 30, true},
    {CardKind::kPermit, TextField::kStartDate, 188, 16, true},
    {CardKind::kPermit, TextField::kEndDate, 204, 16, true},
    {CardKind::kPermit, TextField::kPassCheckID, 220, 18, true},
    {CardKind::kPermit, TextField::kIssuesNum, 238, 4, true},
    {CardKind::kForeignNew, TextField::kChineseName, 0, 30, true},
    {CardKind::kForeignNew, TextField::kSexCode, 30, 2, true},
    {CardKind::kForeignNew, TextField::kIssuesNum, 32, 4, true},
    {CardKind::kForeignNew, TextField::kPeopleBirthday, 36, 16, true},
    {CardKind::kForeignNew, TextField::kPeopleName, 52, 70, false},
    {CardKind::kForeignNew, TextField::kPeopleIDCode, 122, 36, true},
    {CardKind::kForeignNew, TextField::kStartDate, 188, 16, true},
    {CardKind::kForeignNew, TextField::kEndDate, 204, 16, true},
    {CardKind::kForeignNew, TextField::kStandbyEName, 220, 22, true},
    {CardKind::kForeignNew, TextField::kNationalityCode, 242, 6, false},
    {CardKind::kForeignNew, TextField::kOldIDCardNumber, 250, 6, true},
};

const CardKind kKinds[] = {CardKind::kResident, CardKind::kForeignOld, CardKind::kPermit,
                           CardKind::kForeignNew};

TEST(CardKindTable, TextRecordLayoutsAreTheCardsRowForRow) {
  for (CardKind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::vector<Row> expected;
    for (const Row& row : kCardLayouts) {
      if (row.kind == kind) expected.push_back(row);
    }
    const CardKindRules* rules = RulesOf(kind);
    ASSERT_NE(rules, nullptr);
    // Fatal on purpose: the loop below walks the table's rows and indexes expected with them, so a
    // longer table would read past its end.
    ASSERT_EQ(rules->textRecord.size(), expected.size());
    size_t i = 0;
    for (const idmod::TextRecordRow& row : rules->textRecord) {
      const Row& want = expected[i++];
      // The index has already moved on here, so messages count rows from one: the first row
      // reports as "row 1".
      EXPECT_EQ(row.field, want.field) << "row " << i;
      EXPECT_EQ(row.offset, want.offset) << "row " << i;
      EXPECT_EQ(row.width, want.width) << "row " << i;
      EXPECT_EQ(row.trimmed, want.trimmed) << "row " << i;
    }
  }
}

TEST(CardKindTable, KindsTheirLettersAndTheirFaces) {
  const struct {
    CardKind kind;
    int number;
    char letter;
    std::u16string frontFile, backFile;
    int frontTemplate, backTemplate, hongKongMacaoBackTemplate;
  } cases[] = {
      {CardKind::kResident, 0, '\0', u"front.bmp", u"back.bmp", 2006, 2003, 0},
      {CardKind::kForeignOld, 1, 'I', u"ForeignerFront.bmp", u"Foreignerback.bmp", 2005, 2004, 0},
      {CardKind::kPermit, 2, 'J', u"front.bmp", u"back.bmp", 2001, 2002, 2000},
      {CardKind::kForeignNew, 3, 'Y', u"NewForeignerFront.bmp", u"NewForeignerback.bmp", 2010, 2008,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const CardKindRules* rules = RulesOf(c.kind);
    ASSERT_NE(rules, nullptr);
    // Ties the enumerator to its numeric value, so that reordering the enum fails here even if the
    // table follows it.
    EXPECT_EQ(static_cast<int>(rules->kind), c.number);
    EXPECT_EQ(rules->letter, c.letter);
    EXPECT_EQ(rules->frontFileName, c.frontFile);
    EXPECT_EQ(rules->backFileName, c.backFile);
    EXPECT_EQ(rules->frontTemplate, c.frontTemplate);
    EXPECT_EQ(rules->backTemplate, c.backTemplate);
    EXPECT_EQ(rules->hongKongMacaoBackTemplate, c.hongKongMacaoBackTemplate);
  }
}

TEST(CardKindTable, FacesOfEachKindDrawOnTheKindsTemplates) {
  for (const CardKindRules& rules : idmod::kCardKindTable) {
    SCOPED_TRACE(rules.key);
    auto record = std::make_unique<idmod::CardRecord>();
    EXPECT_EQ(rules.frontLayout(*record).templateId, rules.frontTemplate);
    EXPECT_EQ(rules.backLayout(*record).templateId, rules.backTemplate);
    record->PassCheckID = u"H60213875";
    const int hongKong = rules.backLayout(*record).templateId;
    EXPECT_EQ(hongKong, rules.kind == CardKind::kPermit ? rules.hongKongMacaoBackTemplate
                                                         : rules.backTemplate);
  }
}

// What hosts read of each kind: every accessor an export of the library, the issue count
// exactly where the text record holds one.
TEST(CardKindTable, HostFieldsAreReadThroughExports) {
  std::ifstream def(IDMOD_DEF_FILE);
  std::stringstream exports;
  exports << def.rdbuf();
  ASSERT_FALSE(exports.str().empty()) << IDMOD_DEF_FILE;
  const struct {
    CardKind kind;
    const char* key;
    size_t fieldCount;
    bool issueCount;
  } cases[] = {
      {CardKind::kResident, "resident", 11, false},
      {CardKind::kForeignOld, "foreign-old", 11, false},
      {CardKind::kPermit, "permit", 9, true},
      {CardKind::kForeignNew, "foreign-new", 11, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const CardKindRules* rules = RulesOf(c.kind);
    ASSERT_NE(rules, nullptr);
    EXPECT_STREQ(rules->key, c.key);
    EXPECT_EQ(rules->hostFields.size(), c.fieldCount);
    EXPECT_EQ(idmod::CarriesIssueCount(*rules), c.issueCount);
    for (const idmod::HostFieldRow& field : rules->hostFields) {
      const std::regex exported("(^|\\s)" + std::string(field.accessor) + "(\\s|=|@)");
      EXPECT_TRUE(std::regex_search(exports.str(), exported)) << field.accessor;
      EXPECT_GT(std::string(field.chinese).size(), 0u) << field.name;
    }
  }
}

// The kinds run from 0 to 3, so 4 and -1 are the nearest values outside on either side.
TEST(CardKindTable, ValuesThatAreNoKindHaveNoRules) {
  EXPECT_EQ(RulesOf(static_cast<CardKind>(4)), nullptr);
  EXPECT_EQ(RulesOf(static_cast<CardKind>(-1)), nullptr);
}

}  // namespace
