#include <gtest/gtest.h>

#include "TextRecordBuilder.h"
#include "carddata/CardKind.h"

namespace {

using idmod::DetectCardKind;

struct KindCase {
  uint8_t kindByte;
  uint8_t nextByte;
  int kind;
};

TEST(DetectCardKind, KindByteSelectsTheCardKind) {
  const KindCase cases[] = {
      {'I', 0x00, 1}, {'J', 0x00, 2}, {'Y', 0x00, 3},  {'I', 0xFF, 1}, {'J', 'x', 2},
      {'Y', 0x4E, 3}, {'i', 0x00, 0}, {'j', 0x00, 0},  {'y', 0x00, 0}, {0x00, 0x00, 0},
      {' ', 0x00, 0}, {'A', 0x00, 0}, {0xC9, 0x00, 0}, {0x00, 'I', 0}, {0xFF, 'Y', 0},
  };
  for (const KindCase& c : cases) {
    TextRecordBuilder record;
    record.Byte(248, c.kindByte).Byte(249, c.nextByte);
    int kind = -7;
    EXPECT_TRUE(DetectCardKind(record.data(), &kind));
    EXPECT_EQ(kind, c.kind) << "kind byte " << int(c.kindByte) << " then " << int(c.nextByte);
  }
}

TEST(DetectCardKind, OnlyOffset248IsLookedAt) {
  TextRecordBuilder record;
  record.Byte(246, 'I').Byte(247, 'J').Byte(250, 'Y').Byte(248, 'A');
  int kind = -7;
  EXPECT_TRUE(DetectCardKind(record.data(), &kind));
  EXPECT_EQ(kind, 0);
}

TEST(DetectCardKind, AllZeroRecordIsAResidentCard) {
  const uint8_t zeros[256] = {};
  int kind = -7;
  EXPECT_TRUE(DetectCardKind(zeros, &kind));
  EXPECT_EQ(kind, 0);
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
  TextRecordBuilder record;
  record.Kind('J');
  int kind = -7;
  EXPECT_FALSE(DetectCardKind(record.data(), &kind, RefuseRead));
  EXPECT_EQ(kind, -7);
  EXPECT_EQ(probedAddress, record.data());
  EXPECT_EQ(probedLength, 256u);
}

TEST(DetectCardKind, ReadableRecordIsProbedThenDetected) {
  TextRecordBuilder record;
  record.Kind('Y');
  int kind = -7;
  probedAddress = nullptr;
  probedLength = 0;
  EXPECT_TRUE(DetectCardKind(record.data(), &kind, AllowRead));
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(probedAddress, record.data());
  EXPECT_EQ(probedLength, 256u);
}

}  // namespace
