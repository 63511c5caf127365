// The country name of a foreign card's nationality code, through the exports: a current code
// and an old one that stored cards still carry, on both generations of the card.
#include <gtest/gtest.h>

#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

struct NationalityCase {
  Kind kind;
  std::u16string code;
  std::u16string country;
};

TestCard CardFrom(const NationalityCase& c);

void PrintTo(const NationalityCase& c, std::ostream* os) { *os << CardFrom(c).label; }

TestCard CardFrom(const NationalityCase& c) {
  TestCard card = CardOfKind(c.kind);
  for (auto& [field, value] : card.values) {
    if (field == cardfixture::TextField::kNationalityCode) value = c.code;
  }
  card.label += std::string(c.code.begin(), c.code.end());
  card.expected.PeopleNation = c.country;
  card.expected.NationalityCode = c.code;
  card.nationCodeU = c.code;
  return card;
}

class Nationality : public SharedFolder<Nationality, ::testing::TestWithParam<NationalityCase>> {
 protected:
};

TEST_P(Nationality, GivesTheCountryInEveryFieldAndInTheTextExport) {
  const TestCard card = CardFrom(GetParam());
  ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(card), 4));

  ExpectFieldsDelivered(*lib_, card);
  EXPECT_EQ(EightBitDelivery(card.expected.NationalityCode),
            CallBufferExport(*lib_, "GetNationCode").Delivered());
  EXPECT_EQ(WideDelivery(card.expected.NationalityCode),
            CallBufferExport(*lib_, "GetNationCodeU").Delivered());
  EXPECT_EQ(ExpectedTextExport(card), ReadFileBytes(lib_->File("wz.txt")));
}

const NationalityCase kCases[] = {
    {Kind::kForeignOld, u"SRB", u"塞尔维亚"},
    {Kind::kForeignOld, u"ROM", u"罗马尼亚"},
    {Kind::kForeignNew, u"SRB", u"塞尔维亚"},
    {Kind::kForeignNew, u"ROM", u"罗马尼亚"},
};

INSTANTIATE_TEST_SUITE_P(Codes, Nationality, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return CardFrom(info.param).label; });

}  // namespace
}  // namespace idmod::exports
