/*
 * Static tables that tell, for each kind of card, which fields it has and which export supplies
 * each one. KindByCertType turns a type letter into one entry of kKinds, which points to that
 * kind's field array and its length. FieldExportNames hands out the separate list of export names.
 * All of it is constant data with static storage, so callers may keep the pointers and must not
 * free them.
 */
#include "CardFieldTable.h"

#include <iterator>

namespace idmod_service {
namespace {

// NationCode is the one field marked numeric in these tables. The foreign card tables read the
// same export, GetNationCodeU, as NationalityCode and keep it as text.
const CardFieldName kResident[] = {
    {"PeopleName", "GetPeopleNameU", false},         {"PeopleSex", "GetPeopleSexU", false},
    {"PeopleNation", "GetPeopleNationU", false},     {"NationCode", "GetNationCodeU", true},
    {"PeopleBirthday", "GetPeopleBirthdayU", false}, {"PeopleAddress", "GetPeopleAddressU", false},
    {"PeopleIDCode", "GetPeopleIDCodeU", false},     {"Department", "GetDepartmentU", false},
    {"StartDate", "GetStartDateU", false},           {"EndDate", "GetEndDateU", false},
    {"NewAppMsg", "GetNewAppMsgU", false},
};

const CardFieldName kForeignOld[] = {
    {"PeopleName", "GetPeopleNameU", false},
    {"ChineseName", "GetPeopleChineseNameU", false},
    {"PeopleSex", "GetPeopleSexU", false},
    {"PeopleNation", "GetPeopleNationU", false},
    {"NationalityCode", "GetNationCodeU", false},
    {"PeopleBirthday", "GetPeopleBirthdayU", false},
    {"PeopleIDCode", "GetPeopleIDCodeU", false},
    {"Department", "GetDepartmentU", false},
    {"StartDate", "GetStartDateU", false},
    {"EndDate", "GetEndDateU", false},
    {"CertVersion", "GetPeopleCertVersionU", false},
};

const CardFieldName kPermit[] = {
    {"PeopleName", "GetPeopleNameU", false},         {"PeopleSex", "GetPeopleSexU", false},
    {"PeopleBirthday", "GetPeopleBirthdayU", false}, {"PeopleAddress", "GetPeopleAddressU", false},
    {"PeopleIDCode", "GetPeopleIDCodeU", false},     {"Department", "GetDepartmentU", false},
    {"StartDate", "GetStartDateU", false},           {"EndDate", "GetEndDateU", false},
    {"PassCheckID", "GetPassCheckIDU", false},
};

const CardFieldName kForeignNew[] = {
    {"PeopleName", "GetPeopleNameU", false},
    {"StandbyEName", "GetStandbyENameU", false},
    {"ChineseName", "GetPeopleChineseNameU", false},
    {"PeopleSex", "GetPeopleSexU", false},
    {"PeopleNation", "GetPeopleNationU", false},
    {"NationalityCode", "GetNationCodeU", false},
    {"PeopleBirthday", "GetPeopleBirthdayU", false},
    {"PeopleIDCode", "GetPeopleIDCodeU", false},
    {"StartDate", "GetStartDateU", false},
    {"EndDate", "GetEndDateU", false},
    {"OldIDCardNumber", "GetOldIDCardNumberU", false},
};

// KindByCertType picks entries by fixed index, so a new kind goes at the end, or the indexes there
// must change too. std::size takes each count from its array, so a field added to an array is
// counted without an edit here.
const CardKindFields kKinds[] = {
    {"resident", "Resident identity card", kResident, std::size(kResident), false},
    {"foreign-old", "Foreign permanent-resident card (old generation)", kForeignOld,
     std::size(kForeignOld), false},
    {"permit", "Residence permit for Hong Kong, Macao and Taiwan residents", kPermit,
     std::size(kPermit), true},
    {"foreign-new", "Foreign permanent-resident card (new generation)", kForeignNew,
     std::size(kForeignNew), true},
};

// Kept by hand: an export newly named in a field table must be added here as well, since nothing
// at compile time compares the two. An export shared by several kinds, such as GetPeopleNameU,
// appears once.
const char* const kExportNames[] = {
    "GetPeopleNameU",     "GetPeopleSexU",         "GetPeopleNationU", "GetNationCodeU",
    "GetPeopleBirthdayU", "GetPeopleAddressU",     "GetPeopleIDCodeU", "GetDepartmentU",
    "GetStartDateU",      "GetEndDateU",           "GetNewAppMsgU",    "GetPeopleChineseNameU",
    "GetPassCheckIDU",    "GetPeopleCertVersionU", "GetStandbyENameU", "GetOldIDCardNumberU",
};

}  // namespace

// The match is exact and case-sensitive: "J" gives the permit entry, while "j" or "J " gives null,
// so callers must check the result before using it.
const CardKindFields* KindByCertType(const std::string& letter) {
  if (letter.empty()) return &kKinds[0];
  if (letter == "I") return &kKinds[1];
  if (letter == "J") return &kKinds[2];
  if (letter == "Y") return &kKinds[3];
  return nullptr;
}

const char* const* FieldExportNames(size_t& count) {
  count = std::size(kExportNames);
  return kExportNames;
}

}  // namespace idmod_service
