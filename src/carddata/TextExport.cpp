/*
 * Turns a decoded record into an ordered list of text lines, with a fixed order for each card
 * kind. The kind comes from the caller, not from the record, and an unknown one gives an empty
 * list.
 */
#include "carddata/TextExport.h"

#include <string>

namespace idmod {

// Takes the year from the front and the day from the end, so 19900307 gives 1990-03-07. An empty
// birthday gives two hyphens.
std::u16string BirthLine(const std::u16string& birthday) {
  const size_t length = birthday.size();
  std::u16string line = birthday.substr(0, 4);
  line += u'-';
  // substr throws when its start lies past the end, so short texts skip the month.
  if (length > 4) line += birthday.substr(4, 2);
  line += u'-';
  line += birthday.substr(length < 2 ? 0 : length - 2);
  return line;
}

std::u16string ValidityLine(const CardRecord& record) {
  return record.StartDate + u'-' + record.EndDate;
}

std::u16string CountLine(int32_t count) {
  const std::string digits = std::to_string(count);
  // Digits and the minus sign are ASCII, so widening each char is exact.
  return std::u16string(digits.begin(), digits.end());
}

std::vector<std::u16string> TextExportLines(const CardRecord& r, int kind) {
  switch (kind) {
    case kResidentCard:
      return {r.PeopleName,    r.PeopleSex,    r.PeopleNation, BirthLine(r.PeopleBirthday),
              r.PeopleAddress, r.PeopleIDCode, r.Department,   ValidityLine(r)};
    case kForeignOldCard:
      return {r.PeopleName,   r.ChineseName,     r.PeopleSex,     BirthLine(r.PeopleBirthday),
              r.PeopleNation, r.NationalityCode, ValidityLine(r), r.PeopleIDCode,
              r.Department,   r.CertVersion};
    case kResidencePermit:
      return {r.PeopleName,    r.PeopleSex,    BirthLine(r.PeopleBirthday),
              r.PeopleAddress, r.PeopleIDCode, r.Department,
              ValidityLine(r), r.PassCheckID,  CountLine(r.IssuesNum)};
    case kForeignNewCard:
      return {
          r.PeopleName,      r.ChineseName,     r.PeopleSex,           BirthLine(r.PeopleBirthday),
          r.PeopleNation,    r.NationalityCode, ValidityLine(r),       r.PeopleIDCode,
          r.OldIDCardNumber, r.StandbyEName,    CountLine(r.IssuesNum)};
    default:
      return {};
  }
}

}  // namespace idmod
