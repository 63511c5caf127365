#include <gtest/gtest.h>

#include "TextRecordBuilder.h"
#include "core/kinds/TextRecordDecoding.h"

namespace {

using idmod::CardKind;
using idmod::DetectCardKind;
// A card whose characters are all blank spaces, so that only the bytes a case writes are letters.
using BlankCard = idmod::cardfixture::TextRecordBuilder;

// No real kind has this value, so a result left unwritten can be told from one that was set.
constexpr auto kUntouched = static_cast<CardKind>(-7);

struct KindCase {
  uint8_t kindByte;
  uint8_t nextByte;
  CardKind kind;
};

// The second byte varies to show that it has no say: 'Y' then 0x4E is still kForeignNew, while
// 0x00 then 'I' is resident. Lower-case letters do not count.
TEST(DetectCardKind, KindByteSelectsTheCardKind) {
  const KindCase cases[] = {
      {'I', 0x00, CardKind::kForeignOld}, {'J', 0x00, CardKind::kPermit},
      {'Y', 0x00, CardKind::kForeignNew}, {'I', 0xFF, CardKind::kForeignOld},
      {'J', 'x', CardKind::kPermit},      {'Y', 0x4E, CardKind::kForeignNew},
      {'i', 0x00, CardKind::kResident},   {'j', 0x00, CardKind::kResident},
      {'y', 0x00, CardKind::kResident},   {0x00, 0x00, CardKind::kResident},
      {' ', 0x00, CardKind::kResident},   {'A', 0x00, CardKind::kResident},
      {0xC9, 0x00, CardKind::kResident},  {0x00, 'I', CardKind::kResident},
      {0xFF, 'Y', CardKind::kResident},
  };
  for (const KindCase& c : cases) {
    BlankCard record(CardKind::kResident);
    ASSERT_TRUE(record.SetRaw(248, {c.kindByte, c.nextByte}));
    CardKind kind = kUntouched;
    EXPECT_TRUE(DetectCardKind(record.Bytes().data(), &kind));
    EXPECT_EQ(kind, c.kind) << "kind byte " << int(c.kindByte) << " then " << int(c.nextByte);
  }
}

TEST(DetectCardKind, OnlyOffset248IsLookedAt) {
  BlankCard record(CardKind::kResident);
  // The five bytes land on 246 to 250, which puts 'A' on 248 and the kind letters around it.
  ASSERT_TRUE(record.SetRaw(246, {'I', 'J', 'A', 0x00, 'Y'}));
  CardKind kind = kUntouched;
  EXPECT_TRUE(DetectCardKind(record.Bytes().data(), &kind));
  EXPECT_EQ(kind, CardKind::kResident);
}

TEST(DetectCardKind, AllZeroRecordIsAResidentCard) {
  const uint8_t zeros[256] = {};
  CardKind kind = kUntouched;
  EXPECT_TRUE(DetectCardKind(zeros, &kind));
  EXPECT_EQ(kind, CardKind::kResident);
}

const void* probedAddress = nullptr;
size_t probedLength = 0;

bool RefuseRead(const void* p, size_t n) {
  probedAddress = p;
  probedLength = n;
  return false;
}

bool AllowRead(const void* p, size_t n) {
  probedAddress = p;
  probedLength = n;
  return true;
}

TEST(DetectCardKind, UnreadableRecordFailsAndLeavesKindUntouched) {
  // A permit card, so that a detection that ignored the refusal would write kPermit and be
  // noticed.
  BlankCard record(CardKind::kPermit);
  ASSERT_EQ(record.Bytes()[248], 'J');
  CardKind kind = kUntouched;
  EXPECT_FALSE(DetectCardKind(record.Bytes().data(), &kind, RefuseRead));
  EXPECT_EQ(kind, kUntouched);
  EXPECT_EQ(probedAddress, record.Bytes().data());
  EXPECT_EQ(probedLength, 256u);
}

TEST(DetectCardKind, ReadableRecordIsProbedThenDetected) {
  BlankCard record(CardKind::kForeignNew);
  ASSERT_EQ(record.Bytes()[248], 'Y');
  CardKind kind = kUntouched;
  // The fakes share these globals across tests, so values from an earlier probe must not satisfy
  // the checks below.
  probedAddress = nullptr;
  probedLength = 0;
  EXPECT_TRUE(DetectCardKind(record.Bytes().data(), &kind, AllowRead));
  EXPECT_EQ(kind, CardKind::kForeignNew);
  EXPECT_EQ(probedAddress, record.Bytes().data());
  EXPECT_EQ(probedLength, 256u);
}

}  // namespace
