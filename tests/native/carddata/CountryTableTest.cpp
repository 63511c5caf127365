#include <gtest/gtest.h>

#include "RecordFields.h"
#include "TextRecordBuilder.h"
#include "carddata/CountryTable.h"
#include "carddata/TextRecordDecoding.h"

namespace {

using idmod::CountryName;

TEST(CountryTable, HoldsAllEntries) {
  idmod::EnsureCountryTable();
  EXPECT_EQ(idmod::CountryTableSize(), 239u);
}

TEST(CountryTable, SpotChecks) {
  idmod::EnsureCountryTable();
  struct Case {
    std::u16string code;
    std::u16string name;
  };
  const Case cases[] = {
      {u"AFG", u"阿富汗"},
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

TEST(CountryTable, LookupRaisesOnlyAsciiLettersToUpperCase) {
  idmod::EnsureCountryTable();
  EXPECT_EQ(CountryName(u"chn"), u"中国");
  EXPECT_EQ(CountryName(u"cHn"), u"中国");
  EXPECT_EQ(CountryName(u"hkg"), CountryName(u"HKG"));
  EXPECT_EQ(CountryName(u"ｃｈｎ"), u"");
}

TEST(CountryTable, CodesWithoutAnEntryGiveEmpty) {
  idmod::EnsureCountryTable();
  for (const std::u16string code :
       {u"ZZZ", u"CXR", u"CH ", u" CH", u"CH", u"", u"SRB", u"MNE", u"TLS", u"CHNA", u"chn "}) {
    EXPECT_EQ(CountryName(code), u"") << std::string(code.begin(), code.end());
  }
}

TEST(CountryTable, BuiltOnceByTheFirstForeignCardDecode) {
  idmod::ReleaseCountryTable();
  EXPECT_EQ(idmod::CountryTableSize(), 0u);
  EXPECT_EQ(CountryName(u"CHN"), u"");
  const int buildsBefore = idmod::CountryTableBuilds();

  TextRecordBuilder oldCard;
  oldCard.Field(152, 6, u"CAN").Kind('I');
  TextRecordBuilder newCard;
  newCard.Field(242, 6, u"JPN").Kind('Y');
  auto first = FreshRecord();
  idmod::DecodeTextRecord(*first, oldCard.data(), idmod::CardKind::kForeignOld);
  auto second = FreshRecord();
  idmod::DecodeTextRecord(*second, newCard.data(), idmod::CardKind::kForeignNew);
  auto third = FreshRecord();
  idmod::DecodeTextRecord(*third, oldCard.data(), idmod::CardKind::kForeignOld);

  EXPECT_EQ(idmod::CountryTableBuilds(), buildsBefore + 1);
  EXPECT_EQ(idmod::CountryTableSize(), 239u);
  EXPECT_EQ(first->PeopleNation, u"加拿大");
  EXPECT_EQ(second->PeopleNation, u"日本");
  EXPECT_EQ(third->PeopleNation, u"加拿大");
}

}  // namespace
