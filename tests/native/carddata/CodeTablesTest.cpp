#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "CardTexts.h"
#include "core/kinds/CodeTables.h"
#include "core/kinds/TextRecordDecoding.h"

namespace {

using idmod::CountryName;
using idmod::NationName;

// The 239 codes that cards carry, the old ones among them, and 16 current codes beside them.
TEST(CountryTable, HoldsAllEntries) { EXPECT_EQ(idmod::CountryTableSize(), 255u); }

TEST(CountryTable, SpotChecks) {
  struct Case {
    std::u16string code;
    std::u16string name;
  };
  const Case cases[] = {
      {u"AFG", u"阿富汗"},
      {u"ABW", u"阿鲁巴"},
      {u"ZWE", u"津巴布韦"},
      {u"CHN", u"中国"},
      {u"CAN", u"加拿大"},
      {u"USA", u"美国"},
      {u"TWN", u"中国台湾"},
      {u"HKG", u"中国香港\uFF08香港特别行政区\uFF09"},
      {u"MAC", u"中国澳门\uFF08澳门特别行政区\uFF09"},
      {u"COG", u"刚果\uFF08布\uFF09"},
      {u"COD", u"刚果\uFF08金\uFF09"},
      {u"CCK", u"科科斯(基林)群岛"},
      {u"FLK", u"福克兰群岛(马尔维纳斯)"},
      {u"CSR", u"圣诞岛"},
      {u"TMP", u"东帝汶"},
      {u"ROM", u"罗马尼亚"},
      {u"PST", u"巴勒斯坦"},
      {u"ANT", u"荷属安的列斯"},
      {u"YUG", u"南斯拉夫"},
      {u"GBR", u"英国"},
      {u"KOR", u"韩国"},
      {u"PRK", u"朝鲜"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountryName(c.code), c.name) << std::string(c.code.begin(), c.code.end());
  }
}

// Holders from countries whose codes changed or that are newer than the cards' list; the old codes
// (ROM, TMP, PST, CSR, YUG) keep their own entries.
TEST(CountryTable, CurrentCodesHaveTheirNames) {
  struct Case {
    std::u16string code;
    std::u16string name;
  };
  const Case cases[] = {
      {u"SRB", u"塞尔维亚"},     {u"MNE", u"黑山"},       {u"ROU", u"罗马尼亚"},
      {u"TLS", u"东帝汶"},       {u"PSE", u"巴勒斯坦"},   {u"SSD", u"南苏丹"},
      {u"CXR", u"圣诞岛"},       {u"CUW", u"库拉索"},     {u"SXM", u"荷属圣马丁"},
      {u"BES", u"荷兰加勒比区"}, {u"BLM", u"圣巴泰勒米"}, {u"MAF", u"法属圣马丁"},
      {u"ALA", u"奥兰群岛"},     {u"GGY", u"根西岛"},     {u"IMN", u"马恩岛"},
      {u"JEY", u"泽西岛"},       {u"srb", u"塞尔维亚"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountryName(c.code), c.name) << std::string(c.code.begin(), c.code.end());
  }
}

// Debian's iso-codes package carries the ISO 3166-1 list; without it there is nothing to check.
TEST(CountryTable, EveryCurrentAlpha3CodeHasAnEntry) {
  std::ifstream file("/usr/share/iso-codes/json/iso_3166-1.json");
  if (!file) GTEST_SKIP() << "iso-codes is not installed";
  const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::regex alpha3("\"alpha_3\"\\s*:\\s*\"([A-Z]{3})\"");
  std::set<std::string> codes;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), alpha3);
       it != std::sregex_iterator(); ++it) {
    codes.insert((*it)[1].str());
  }
  ASSERT_FALSE(codes.empty()) << "no alpha-3 code found in the list";

  for (const std::string& code : codes) {
    EXPECT_NE(CountryName(std::u16string(code.begin(), code.end())), u"") << code;
  }
}

TEST(CountryTable, LookupRaisesOnlyAsciiLettersToUpperCase) {
  EXPECT_EQ(CountryName(u"chn"), u"中国");
  EXPECT_EQ(CountryName(u"cHn"), u"中国");
  EXPECT_EQ(CountryName(u"hkg"), CountryName(u"HKG"));
  EXPECT_EQ(CountryName(u"ｃｈｎ"), u"");
}

TEST(CountryTable, CodesWithoutAnEntryGiveEmpty) {
  for (const std::u16string code : {u"ZZZ", u"AAA", u"ABV", u"ZWF", u"CH ", u" CH", u"CH", u"",
                                    u"SRB ", u"CHNA", u"chn ", u"\uFFFFAA"}) {
    EXPECT_EQ(CountryName(code), u"") << std::string(code.begin(), code.end());
  }
}

// The table is constant: it answers before any foreign card is read, and cards read one after
// another find the same entries.
TEST(CountryTable, NeedsNoBuildAndAnswersEveryRead) {
  EXPECT_EQ(CountryName(u"CHN"), u"中国");
  EXPECT_EQ(idmod::CountryTableSize(), 255u);

  const CardText oldCard =
      CardTextOf(idmod::CardKind::kForeignOld, {{idmod::TextField::kNationalityCode, u"CAN"}});
  const CardText newCard =
      CardTextOf(idmod::CardKind::kForeignNew, {{idmod::TextField::kNationalityCode, u"JPN"}});
  auto first = Decoded(oldCard);
  auto second = Decoded(newCard);
  auto third = Decoded(oldCard);

  EXPECT_EQ(idmod::CountryTableSize(), 255u);
  EXPECT_EQ(first->PeopleNation, u"加拿大");
  EXPECT_EQ(second->PeopleNation, u"日本");
  EXPECT_EQ(third->PeopleNation, u"加拿大");
}


TEST(SexTable, EveryRow) {
  struct Case {
    int32_t code;
    std::u16string sex;
    int32_t sexCode;
  };
  const Case cases[] = {
      {0, u"未知", 1},         {1, u"男", 1},           {2, u"女", 0},    {9, u"未说明", 1},
      {5, u"不详", 1},         {3, u"不详", 1},         {-1, u"不详", 1}, {-2, u"不详", 1},
      {INT32_MIN, u"不详", 1}, {INT32_MAX, u"不详", 1},
  };
  for (const Case& c : cases) {
    const idmod::SexEntry entry = idmod::SexFromCode(c.code);
    EXPECT_EQ(entry.PeopleSex, c.sex) << c.code;
    EXPECT_EQ(entry.SexCode, c.sexCode) << c.code;
  }
}

TEST(NationName, ListedCodesAndTheCodesAroundThem) {
  struct Case {
    int code;
    std::u16string name;
  };
  const Case cases[] = {
      {1, u"汉"},
      {2, u"蒙古"},
      {5, u"维吾尔"},
      {10, u"朝鲜"},
      {44, u"俄罗斯"},
      {56, u"基诺"},
      {57, u"其他"},
      {58, u"其他"},
      {59, u"穿青人"},
      {60, u"亻革家人"},
      {61, u"其他"},
      {80, u"其他"},
      {81, u"穿青人"},
      {82, u"其他"},
      {96, u"其他"},
      {97, u"其他"},
      {98, u"外国血统中国籍人士"},
      {99, u"其他"},
      {100, u"其他"},
      {0, u"其他"},
      {-1, u"其他"},
      {-98, u"其他"},
      {INT32_MIN, u"其他"},
  };
  for (const Case& c : cases) EXPECT_EQ(NationName(c.code), c.name) << c.code;
}

TEST(NationName, CodesOneToFiftySixEachNameADifferentNation) {
  std::set<std::u16string> names;
  for (int code = 1; code <= 56; ++code) {
    const std::u16string name = NationName(code);
    EXPECT_NE(name, u"其他") << code;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 56u);
}

}  // namespace
