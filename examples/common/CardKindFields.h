// The fields each card kind carries, generated from the library's card-kind table
// (tools/cardkinds); do not edit: scripts/card-kinds writes it again. CardFields.h
// declares the types.
#pragma once

namespace idmod_examples {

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

inline const CardKindInfo kCardKinds[] = {
    {IDMOD_CARD_RESIDENT, "resident",
     "Resident identity card",
     kResidentFields, 11, false},
    {IDMOD_CARD_FOREIGN_OLD, "foreign-old",
     "Foreign permanent-resident card (old generation)",
     kForeignOldFields, 11, false},
    {IDMOD_CARD_PERMIT, "permit",
     "Residence permit for Hong Kong, Macao and Taiwan residents",
     kPermitFields, 9, true},
    {IDMOD_CARD_FOREIGN_NEW, "foreign-new",
     "Foreign permanent-resident card (new generation)",
     kForeignNewFields, 11, true},
};

}  // namespace idmod_examples
