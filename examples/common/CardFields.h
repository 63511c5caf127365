// The fields each card kind carries, in the order the card shows them, with a label for people,
// the card record's name for the field (as Idmod.h names it; the demo's JSON keys) and the
// UTF-16 accessor that delivers it.
#pragma once

#include <Idmod.h>

#include <cstddef>
#include <string>

namespace idmod_examples {

using WideAccessor = int(IDMOD_CALL*)(IDMOD_WCHAR*, int*);
// UTF-16 text as the U functions deliver it (std::wstring on Windows).
using HostText = std::basic_string<IDMOD_WCHAR>;

struct CardField {
  const char* label;
  const char* name;
  WideAccessor accessor;
  bool numeric;  // delivered as decimal text, shown as a number in JSON
};

struct CardKindInfo {
  int kind;           // IDMOD_CARD_...
  const char* key;    // short name, as in the sample card files
  const char* title;  // for people
  const CardField* fields;
  size_t fieldCount;
  bool hasIssuesNum;
};

inline const CardField kResidentFields[] = {
    {"Name", "PeopleName", GetPeopleNameU, false},
    {"Sex", "PeopleSex", GetPeopleSexU, false},
    {"Nation", "PeopleNation", GetPeopleNationU, false},
    {"Nation code", "NationCode", GetNationCodeU, true},
    {"Birth date", "PeopleBirthday", GetPeopleBirthdayU, false},
    {"Address", "PeopleAddress", GetPeopleAddressU, false},
    {"Identity number", "PeopleIDCode", GetPeopleIDCodeU, false},
    {"Issuing authority", "Department", GetDepartmentU, false},
    {"Valid from", "StartDate", GetStartDateU, false},
    {"Valid to", "EndDate", GetEndDateU, false},
    {"Appended address", "NewAppMsg", GetNewAppMsgU, false},
};

inline const CardField kForeignOldFields[] = {
    {"English name", "PeopleName", GetPeopleNameU, false},
    {"Chinese name", "ChineseName", GetPeopleChineseNameU, false},
    {"Sex", "PeopleSex", GetPeopleSexU, false},
    {"Nationality", "PeopleNation", GetPeopleNationU, false},
    {"Nationality code", "NationalityCode", GetNationCodeU, false},
    {"Birth date", "PeopleBirthday", GetPeopleBirthdayU, false},
    {"Card number", "PeopleIDCode", GetPeopleIDCodeU, false},
    {"Authority code", "Department", GetDepartmentU, false},
    {"Valid from", "StartDate", GetStartDateU, false},
    {"Valid to", "EndDate", GetEndDateU, false},
    {"Card version", "CertVersion", GetPeopleCertVersionU, false},
};

inline const CardField kPermitFields[] = {
    {"Name", "PeopleName", GetPeopleNameU, false},
    {"Sex", "PeopleSex", GetPeopleSexU, false},
    {"Birth date", "PeopleBirthday", GetPeopleBirthdayU, false},
    {"Address", "PeopleAddress", GetPeopleAddressU, false},
    {"Identity number", "PeopleIDCode", GetPeopleIDCodeU, false},
    {"Issuing authority", "Department", GetDepartmentU, false},
    {"Valid from", "StartDate", GetStartDateU, false},
    {"Valid to", "EndDate", GetEndDateU, false},
    {"Pass number", "PassCheckID", GetPassCheckIDU, false},
};

inline const CardField kForeignNewFields[] = {
    {"English name", "PeopleName", GetPeopleNameU, false},
    {"English name, continued", "StandbyEName", GetStandbyENameU, false},
    {"Chinese name", "ChineseName", GetPeopleChineseNameU, false},
    {"Sex", "PeopleSex", GetPeopleSexU, false},
    {"Nationality", "PeopleNation", GetPeopleNationU, false},
    {"Nationality code", "NationalityCode", GetNationCodeU, false},
    {"Birth date", "PeopleBirthday", GetPeopleBirthdayU, false},
    {"Card number", "PeopleIDCode", GetPeopleIDCodeU, false},
    {"Valid from", "StartDate", GetStartDateU, false},
    {"Valid to", "EndDate", GetEndDateU, false},
    {"Old card number", "OldIDCardNumber", GetOldIDCardNumberU, false},
};

template <size_t N>
constexpr size_t CountOf(const CardField (&)[N]) {
  return N;
}

inline const CardKindInfo kCardKinds[] = {
    {IDMOD_CARD_RESIDENT, "resident", "Resident identity card", kResidentFields,
     CountOf(kResidentFields), false},
    {IDMOD_CARD_FOREIGN_OLD, "foreign-old", "Foreign permanent-resident card (old generation)",
     kForeignOldFields, CountOf(kForeignOldFields), false},
    {IDMOD_CARD_PERMIT, "permit", "Residence permit for Hong Kong, Macao and Taiwan residents",
     kPermitFields, CountOf(kPermitFields), true},
    {IDMOD_CARD_FOREIGN_NEW, "foreign-new", "Foreign permanent-resident card (new generation)",
     kForeignNewFields, CountOf(kForeignNewFields), true},
};

// Fetches one text field of the last card read; false when the library did not deliver it.
inline bool ReadTextField(WideAccessor accessor, HostText& text) {
  IDMOD_WCHAR buffer[IDMOD_FIELD_SIZE / sizeof(IDMOD_WCHAR)];
  int size = static_cast<int>(sizeof buffer);
  if (accessor(buffer, &size) != 1 || size < static_cast<int>(sizeof(IDMOD_WCHAR))) return false;
  text.assign(buffer, static_cast<size_t>(size) / sizeof(IDMOD_WCHAR) - 1);
  return true;
}

// The kind of the last card read, from the letter GetCertTypeU delivers; null when no card has
// been read.
inline const CardKindInfo* KindOfLastCard() {
  HostText letter;
  if (!ReadTextField(GetCertTypeU, letter)) return nullptr;
  int kind = IDMOD_CARD_RESIDENT;
  if (letter == HostText(1, IDMOD_CERT_LETTER_FOREIGN_OLD)) kind = IDMOD_CARD_FOREIGN_OLD;
  if (letter == HostText(1, IDMOD_CERT_LETTER_PERMIT)) kind = IDMOD_CARD_PERMIT;
  if (letter == HostText(1, IDMOD_CERT_LETTER_FOREIGN_NEW)) kind = IDMOD_CARD_FOREIGN_NEW;
  for (const CardKindInfo& info : kCardKinds) {
    if (info.kind == kind) return &info;
  }
  return nullptr;
}

}  // namespace idmod_examples
