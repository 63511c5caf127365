#include "core/kinds/TextExport.h"

#include <string>

#include "core/kinds/CardKindTable.h"

namespace idmod {

std::u16string BirthLine(const std::u16string& birthday) {
  const size_t length = birthday.size();
  std::u16string line = birthday.substr(0, 4);
  line += u'-';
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
  return std::u16string(digits.begin(), digits.end());
}

namespace {

std::u16string LineOf(const CardRecord& r, ExportLine line) {
  switch (line) {
    case ExportLine::kPeopleName:
      return r.PeopleName;
    case ExportLine::kPeopleSex:
      return r.PeopleSex;
    case ExportLine::kPeopleNation:
      return r.PeopleNation;
    case ExportLine::kBirthLine:
      return BirthLine(r.PeopleBirthday);
    case ExportLine::kPeopleAddress:
      return r.PeopleAddress;
    case ExportLine::kPeopleIDCode:
      return r.PeopleIDCode;
    case ExportLine::kDepartment:
      return r.Department;
    case ExportLine::kValidityLine:
      return ValidityLine(r);
    case ExportLine::kNationalityCode:
      return r.NationalityCode;
    case ExportLine::kChineseName:
      return r.ChineseName;
    case ExportLine::kCertVersion:
      return r.CertVersion;
    case ExportLine::kPassCheckID:
      return r.PassCheckID;
    case ExportLine::kCountLine:
      return CountLine(r.IssuesNum);
    case ExportLine::kOldIDCardNumber:
      return r.OldIDCardNumber;
    case ExportLine::kStandbyEName:
      return r.StandbyEName;
  }
  return std::u16string();
}

}  // namespace

std::vector<std::u16string> TextExportLines(const CardRecord& record, CardKind kind) {
  std::vector<std::u16string> lines;
  const CardKindRules* rules = RulesOf(kind);
  if (rules == nullptr) return lines;
  for (ExportLine line : rules->exportLines) lines.push_back(LineOf(record, line));
  return lines;
}

}  // namespace idmod
