// Compares every decoded field of two card records, so a test sees both the fields a decoder
// fills and the ones it must leave at their reset value.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kinds/CardRecord.h"

// Gives a record in its reset state. Tests decode into one and build their expected values on
// another, so a field the decoder must not touch compares equal only if it kept its reset value.
inline std::unique_ptr<idmod::CardRecord> FreshRecord() {
  return std::make_unique<idmod::CardRecord>();
}

// Pairs a label for failure messages with a pointer to member, so one loop can compare text fields
// and name the one that differs.
struct RecordTextField {
  const char* name;
  std::u16string idmod::CardRecord::*member;
};

// Every text field of the record, in the record's order.
inline const std::vector<RecordTextField>& AllTextFields() {
  using idmod::CardRecord;
  // Built on the first call and shared afterwards. A text field missing from this list is not
  // compared, so a field added to the record needs an entry here.
  static const std::vector<RecordTextField> fields = {
      {"PeopleName", &CardRecord::PeopleName},
      {"PeopleSex", &CardRecord::PeopleSex},
      {"PeopleNation", &CardRecord::PeopleNation},
      {"PeopleBirthday", &CardRecord::PeopleBirthday},
      {"PeopleAddress", &CardRecord::PeopleAddress},
      {"PeopleIDCode", &CardRecord::PeopleIDCode},
      {"Department", &CardRecord::Department},
      {"StartDate", &CardRecord::StartDate},
      {"EndDate", &CardRecord::EndDate},
      {"Base64Jpg", &CardRecord::Base64Jpg},
      {"Base64Bmp", &CardRecord::Base64Bmp},
      {"NewAppMsg", &CardRecord::NewAppMsg},
      {"Base64Front", &CardRecord::Base64Front},
      {"Base64Back", &CardRecord::Base64Back},
      {"NationalityCode", &CardRecord::NationalityCode},
      {"ChineseName", &CardRecord::ChineseName},
      {"CertVersion", &CardRecord::CertVersion},
      {"PassCheckID", &CardRecord::PassCheckID},
      {"OldIDCardNumber", &CardRecord::OldIDCardNumber},
      {"StandbyEName", &CardRecord::StandbyEName},
  };
  return fields;
}

// EXPECT lets one run report several differing fields. The raw TextRecord bytes are not compared,
// only decoded values.
inline void ExpectSameFields(const idmod::CardRecord& actual, const idmod::CardRecord& expected) {
  for (const RecordTextField& field : AllTextFields()) {
    EXPECT_EQ(actual.*field.member, expected.*field.member) << field.name;
  }
  EXPECT_EQ(actual.SexCode, expected.SexCode) << "SexCode";
  EXPECT_EQ(actual.NationCode, expected.NationCode) << "NationCode";
  EXPECT_EQ(actual.IssuesNum, expected.IssuesNum) << "IssuesNum";
  EXPECT_EQ(actual.JpgLength, expected.JpgLength) << "JpgLength";
}
