// The appended-address message: asked of the module for a resident identity
// card only, and delivered as it stands, even when the card holds none.
#include <gtest/gtest.h>

#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

class AppendedAddress : public SharedFolder<AppendedAddress> {
 protected:
  void TearDown() override { lib_->ClearForcedResults(); }

  static void ExpectMessage(const std::u16string& message) {
    EXPECT_EQ(EightBitDelivery(message), CallBufferExport(*lib_, "GetNewAppMsg").Delivered());
    EXPECT_EQ(WideDelivery(message), CallBufferExport(*lib_, "GetNewAppMsgU").Delivered());
  }
};

TEST_F(AppendedAddress, IsAskedForOnlyForTheResidentCardWithAZeroedBuffer) {
  for (const TestCard& card : CardsOfEveryKind()) {
    lib_->PutCard(FixtureBytes(card));
    lib_->ClearCalls();
    ASSERT_EQ(1, lib_->Call("RDK_Read_Content", 3)) << card.label;
    auto calls = lib_->CallsTo("SDT_ReadNewAppMsg");
    if (card.kind != Kind::kResident) {
      EXPECT_TRUE(calls.empty()) << card.label;
      continue;
    }
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ((std::vector<std::string>{"1001", "zeroed", "len=128", "0"}), calls[0].args);
    ExpectMessage(card.expected.NewAppMsg);
  }
}

// A resident card read right after one with a message: the empty text, not
// the reset value and not the earlier card's message.
TEST_F(AppendedAddress, ResidentCardWithoutOneGivesTheEmptyText) {
  TestCard card = CardOfKind(Kind::kResident);
  ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(card), 3));
  card.appendedAddress.clear();
  ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(card), 3));
  Reply ansi = CallBufferExport(*lib_, "GetNewAppMsg");
  ASSERT_EQ(1, ansi.result);
  EXPECT_EQ(1, ansi.size);
  EXPECT_EQ(Bytes{0}, ansi.Delivered());
  Reply wide = CallBufferExport(*lib_, "GetNewAppMsgU");
  ASSERT_EQ(1, wide.result);
  EXPECT_EQ(2, wide.size);
  EXPECT_EQ((Bytes{0, 0}), wide.Delivered());
}

// Whatever the module answers, the read goes on with the buffer as it is.
TEST_F(AppendedAddress, AFailingMessageReadDoesNotFailTheCard) {
  const TestCard& card = CardOfKind(Kind::kResident);
  lib_->ForceResult("SDT_ReadNewAppMsg", 1);
  ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(card), 3));
  ExpectMessage(u"");
  Reply name = CallBufferExport(*lib_, "GetPeopleNameU");
  EXPECT_EQ(WideDelivery(card.expected.PeopleName), name.Delivered());
}

}  // namespace
}  // namespace idmod::exports
