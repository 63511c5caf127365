// The decoded fields of every card kind through the 8-bit (the host's character set) and UTF-16
// accessors, and the accessors of other forms: sex code, issue count, nation
// code and card type.
#include <gtest/gtest.h>

#include <cstring>

#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using ValueExport = int(IDMOD_CALL*)(int* value, int* size);
using CountExport = int(IDMOD_CALL*)(int* value);

class EveryKind : public SharedFolder<EveryKind, ::testing::TestWithParam<TestCard>> {
 protected:
  void SetUp() override { ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(GetParam()), 3)); }
};

TEST_P(EveryKind, DeliversEveryTextFieldInBothForms) { ExpectFieldsDelivered(*lib_, GetParam()); }

TEST_P(EveryKind, SexCodeNeedsASizeOfExactlyFour) {
  auto getSexCode = lib_->Export<ValueExport>("GetSexCode");
  int value = 77;
  int size = 4;
  ASSERT_EQ(1, getSexCode(&value, &size));
  EXPECT_EQ(GetParam().sexCode, value);
  EXPECT_EQ(4, size);

  value = 77;
  size = 8;
  EXPECT_EQ(0, getSexCode(&value, &size));
  EXPECT_EQ(77, value);
  EXPECT_EQ(8, size);
}

TEST_P(EveryKind, IssueCountIsOneFunctionUnderTwoNames) {
  auto plain = lib_->Export<CountExport>("GetIssuesNum");
  auto wide = lib_->Export<CountExport>("GetIssuesNumU");
  EXPECT_EQ(reinterpret_cast<void*>(plain), reinterpret_cast<void*>(wide));
  for (CountExport fn : {plain, wide}) {
    int value = -77;
    ASSERT_EQ(1, fn(&value));
    EXPECT_EQ(GetParam().issuesNum, value);
    EXPECT_EQ(0, fn(nullptr));
  }
}

TEST_P(EveryKind, NationCodeByKindAndByField) {
  const TestCard& card = GetParam();
  Reply ansi = CallBufferExport(*lib_, "GetNationCode");
  if (card.nationCode == nullptr) {
    EXPECT_EQ(0, ansi.result);
    EXPECT_EQ(kGenerous, ansi.size);
    EXPECT_TRUE(ansi.UntouchedFrom(0));
  } else {
    ASSERT_EQ(1, ansi.result);
    EXPECT_EQ(
        EightBitDelivery(std::u16string(card.nationCode, card.nationCode + strlen(card.nationCode))),
        ansi.Delivered());
  }
  Reply wide = CallBufferExport(*lib_, "GetNationCodeU");
  ASSERT_EQ(1, wide.result);
  EXPECT_EQ(WideDelivery(card.nationCodeU), wide.Delivered());
  EXPECT_TRUE(wide.UntouchedFrom(size_t(wide.size)));
}

TEST_P(EveryKind, CertTypeIsTheKindsLetter) {
  const std::u16string letter(GetParam().certType.begin(), GetParam().certType.end());
  Reply ansi = CallBufferExport(*lib_, "GetCertType");
  ASSERT_EQ(1, ansi.result);
  EXPECT_EQ(EightBitDelivery(letter), ansi.Delivered());
  EXPECT_TRUE(ansi.UntouchedFrom(size_t(ansi.size)));
  Reply wide = CallBufferExport(*lib_, "GetCertTypeU");
  ASSERT_EQ(1, wide.result);
  EXPECT_EQ(WideDelivery(letter), wide.Delivered());
  EXPECT_TRUE(wide.UntouchedFrom(size_t(wide.size)));
}

INSTANTIATE_TEST_SUITE_P(Cards, EveryKind, ::testing::ValuesIn(CardsOfEveryKind()),
                         [](const auto& info) { return info.param.label; });

// The 8-bit form is GBK (the host's code page under wine, or Charset=GBK where the host's
// character set is another): two bytes per Chinese character, plus the terminator.
TEST(TextForms, TwoCharacterChineseNameIsFiveBytesInGbkAndSixInUtf16) {
  TestCard card = CardOfKind(Kind::kResident);
  card.values[0].second = u"梁欣";
  auto lib = LoadedFolder();
  if (HostEightBit(u"梁欣") != HostEightBit(u"梁欣", true)) {
    ASSERT_EQ(1, lib->SetOption("Charset", "GBK"));
  }
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(card), 3));
  Reply ansi = CallBufferExport(*lib, "GetPeopleName");
  ASSERT_EQ(1, ansi.result);
  EXPECT_EQ(5, ansi.size);
  EXPECT_EQ((Bytes{0xC1, 0xBA, 0xD0, 0xC0, 0}), ansi.Delivered());
  Reply wide = CallBufferExport(*lib, "GetPeopleNameU");
  ASSERT_EQ(1, wide.result);
  EXPECT_EQ(6, wide.size);
  EXPECT_EQ((Bytes{0x81, 0x68, 0x23, 0x6B, 0, 0}), wide.Delivered());
}

// The 8-bit form goes by the card kind and gives the number; the wide form
// goes by the fields and, with the number 0, gives the nationality code,
// which a resident card leaves at its reset value.
TEST(NationCode, ResidentCardWithABlankCode) {
  TestCard card = CardOfKind(Kind::kResident);
  card.values[2].second = u"";
  auto lib = LoadedFolder();
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(card), 3));
  EXPECT_EQ(EightBitDelivery(u"其他"), CallBufferExport(*lib, "GetPeopleNation").Delivered());
  EXPECT_EQ(EightBitDelivery(u"0"), CallBufferExport(*lib, "GetNationCode").Delivered());
  EXPECT_EQ(WideDelivery(u" "), CallBufferExport(*lib, "GetNationCodeU").Delivered());
}

}  // namespace
}  // namespace idmod::exports
