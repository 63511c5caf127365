#include <gtest/gtest.h>

#include <algorithm>

#include "RecordFields.h"
#include "core/kinds/CardRecord.h"

namespace {

using idmod::CardRecord;

bool AllZero(const uint8_t* bytes, size_t n) {
  return std::all_of(bytes, bytes + n, [](uint8_t b) { return b == 0; });
}

void ExpectResetState(const CardRecord& record) {
  for (const RecordTextField& field : AllTextFields()) {
    EXPECT_EQ(record.*field.member, u" ") << field.name;
  }
  // An all-zero text record is a resident card's.
  EXPECT_EQ(record.Kind, idmod::CardKind::kResident);
  EXPECT_EQ(record.SexCode, -1);
  EXPECT_EQ(record.NationCode, 0);
  EXPECT_EQ(record.JpgLength, 0);
  EXPECT_EQ(record.IssuesNum, 0);
  EXPECT_TRUE(AllZero(record.TextRecord, sizeof record.TextRecord));
  EXPECT_TRUE(AllZero(record.WltData, sizeof record.WltData));
  EXPECT_TRUE(AllZero(record.FPData, sizeof record.FPData));
  EXPECT_TRUE(AllZero(record.BMPData, sizeof record.BMPData));
  EXPECT_TRUE(AllZero(record.JpgData, sizeof record.JpgData));
}

TEST(CardRecord, NewRecordHoldsResetValues) { ExpectResetState(*FreshRecord()); }

TEST(CardRecord, ResetClearsEveryFieldOfAReadCard) {
  auto record = FreshRecord();
  for (const RecordTextField& field : AllTextFields()) (*record).*field.member = u"张三 value";
  record->Kind = idmod::CardKind::kForeignNew;
  record->SexCode = 0;
  record->NationCode = 1;
  record->JpgLength = 1234;
  record->IssuesNum = 7;
  std::fill(std::begin(record->TextRecord), std::end(record->TextRecord), 0xAB);
  std::fill(std::begin(record->WltData), std::end(record->WltData), 0xAB);
  std::fill(std::begin(record->FPData), std::end(record->FPData), 0xAB);
  std::fill(std::begin(record->BMPData), std::end(record->BMPData), 0xAB);
  std::fill(std::begin(record->JpgData), std::end(record->JpgData), 0xAB);
  record->Reset();
  ExpectResetState(*record);
}

}  // namespace
