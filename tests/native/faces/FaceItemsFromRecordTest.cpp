#include <gtest/gtest.h>

#include <memory>

#include "Utf8.h"
#include "core/kinds/FaceLayout.h"

namespace idmod {
namespace {

// N is deduced from both arrays, so comparing the items of kinds with different counts does not
// compile. Texts are converted to UTF-8 so that a failure prints readably.
template <size_t N>
void ExpectItems(const std::array<std::u16string, N>& actual,
                 const std::array<std::u16string, N>& expected) {
  for (size_t i = 0; i < N; ++i) {
    EXPECT_EQ(Utf8(actual[i]), Utf8(expected[i])) << "item " << i;
  }
}

// Card records carry their raw blocks, too large for the stack of a sanitized test.
std::unique_ptr<CardRecord> NewRecord() { return std::make_unique<CardRecord>(); }

TEST(FaceItemsFromRecord, ResidentCardSplitsTheBirthAndFormatsTheValidity) {
  auto record = NewRecord();
  record->PeopleName = u"张晓明";
  record->PeopleSex = u"男";
  record->PeopleNation = u"汉";
  record->PeopleBirthday = u"19800105";
  record->PeopleAddress = u"北京市东城区景山前街4号";
  record->PeopleIDCode = u"11010119800105001X";
  record->Department = u"北京市公安局东城分局";
  record->StartDate = u"20150301";
  record->EndDate = u"长期";
  // The birthday 19800105 fills three items, 1980, 1 and 5. Start and end date share a single
  // item, where the long-term word stays undotted.
  ExpectItems(
      ResidentItemsFromRecord(*record),
      ResidentItems{u"张晓明", u"男", u"汉", u"1980", u"1", u"5", u"北京市东城区景山前街4号",
                    u"11010119800105001X", u"北京市公安局东城分局", u"2015.03.01-长期"});
}

// No nation is set in this record, and the item comes out as one blank, not as empty text. It
// keeps its place in the array, so the birth year still follows at index 3.
TEST(FaceItemsFromRecord, PermitAddsPassNumberAndTwoDigitIssueCount) {
  auto record = NewRecord();
  record->PeopleName = u"陈家豪";
  record->PeopleSex = u"男";
  record->PeopleBirthday = u"19921130";
  record->PeopleAddress = u"广东省深圳市福田区福华路1号";
  record->PeopleIDCode = u"810000199211300019";
  record->Department = u"深圳市公安局";
  record->StartDate = u"20200101";
  record->EndDate = u"20250101";
  record->PassCheckID = u"H01234567";
  record->IssuesNum = 1;
  ExpectItems(PermitItemsFromRecord(*record),
              PermitItems{u"陈家豪", u"男", u" ", u"1992", u"11", u"30",
                          u"广东省深圳市福田区福华路1号", u"810000199211300019", u"深圳市公安局",
                          u"2020.01.01-2025.01.01", u"H01234567", u"01"});
}

// Birthday and validity stay as undotted digits here, unlike on the other kinds. The last item,
// 1500, comes from none of the fields set below.
TEST(FaceItemsFromRecord, OldForeignCardKeepsTheCardsTextsAndTheFixedText) {
  auto record = NewRecord();
  record->PeopleName = u"SMITH JOHN";
  record->ChineseName = u"约翰";
  record->PeopleSex = u"男";
  record->PeopleNation = u"美国";
  record->PeopleBirthday = u"19750604";
  record->PeopleIDCode = u"USA110075060401";
  record->Department = u"1100";
  record->StartDate = u"20100101";
  record->EndDate = u"20200101";
  record->NationalityCode = u"USA";
  ExpectItems(ForeignOldItemsFromRecord(*record),
              ForeignOldItems{u"SMITH JOHN", u"约翰", u"男", u"美国", u"19750604",
                              u"USA110075060401", u"1100", u"20100101-20200101", u"USA", u"1500"});
}

// The code FRA is used twice: joined to the nationality text and again as an item of its own.
TEST(FaceItemsFromRecord, NewForeignCardBuildsItsBilingualDisplayTexts) {
  auto record = NewRecord();
  record->PeopleName = u"MARTIN SOPHIE ";
  record->StandbyEName = u"CLAIRE";
  record->ChineseName = u"苏菲";
  record->PeopleSex = u"女";
  record->PeopleNation = u"法国";
  record->NationalityCode = u"FRA";
  record->PeopleBirthday = u"19850715";
  record->PeopleIDCode = u"931250198507150029";
  record->StartDate = u"20231201";
  record->EndDate = u"20331201";
  ExpectItems(ForeignNewItemsFromRecord(*record),
              ForeignNewItems{u"MARTIN SOPHIE CLAIRE", u"苏菲", u"女/F", u"法国/FRA", u"1985.07.15",
                              u"931250198507150029", u"2023.12.01-2033.12.01", u"FRA"});
}

TEST(FaceItemsFromRecord, NewForeignCardWithoutEndDateShowsLongTerm) {
  auto record = NewRecord();
  record->StartDate = u"20231201";
  // The end date holds the long-term word and is not empty.
  record->EndDate = u"长期";
  // A blank sex is shown as male, since only the exact female sign gives the female text.
  record->PeopleSex = u" ";
  const ForeignNewItems items = ForeignNewItemsFromRecord(*record);
  EXPECT_EQ(Utf8(items[ForeignNewItem::kValidity]), Utf8(u"2023.12.01-长期"));
  EXPECT_EQ(Utf8(items[ForeignNewItem::kSex]), Utf8(u"男/M"));
}

}  // namespace
}  // namespace idmod
