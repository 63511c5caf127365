#include "core/kinds/FaceItems.h"

#include <cstdio>

namespace idmod {

namespace {

const std::u16string kWithoutEnd = u"长期";

// Positions beyond a short card text give shorter or empty parts, never a fault.
std::u16string Clip(const std::u16string& text, size_t pos, size_t count = std::u16string::npos) {
  return pos < text.size() ? text.substr(pos, count) : std::u16string();
}

std::u16string WithoutLeadingZero(const std::u16string& part) {
  if (!part.empty() && part[0] == u'0') return Clip(part, 1, 1);
  return part;
}

}  // namespace

BirthParts SplitBirth(const std::u16string& birth) {
  return {Clip(birth, 0, 4), WithoutLeadingZero(Clip(birth, 4, 2)),
          WithoutLeadingZero(Clip(birth, 6, 2))};
}

std::u16string DottedDate(const std::u16string& date) {
  return Clip(date, 0, 4) + u"." + Clip(date, 4, 2) + u"." + Clip(date, 6, 2);
}

std::u16string CardValidityText(const std::u16string& joinedValidity) {
  const std::u16string end = Clip(joinedValidity, 9);
  return DottedDate(joinedValidity) + u"-" + (end == kWithoutEnd ? kWithoutEnd : DottedDate(end));
}

std::u16string JoinValidity(const std::u16string& start, const std::u16string& end) {
  return start + u"-" + end;
}

int PermitKind(const std::u16string& passNumber) {
  if (passNumber.empty()) return 0;
  if (passNumber[0] == u'H') return 1;
  if (passNumber[0] == u'M') return 2;
  return 0;
}

std::u16string IssueCountText(int issueCount) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%02d", issueCount);
  return std::u16string(digits, digits + length);
}

std::u16string ForeignNewEnglishName(const std::u16string& peopleName,
                                     const std::u16string& standbyEName) {
  return peopleName + standbyEName;
}

std::u16string ForeignNewSexText(const std::u16string& peopleSex) {
  return peopleSex == u"女" ? u"女/F" : u"男/M";
}

std::u16string ForeignNewNationalityText(const std::u16string& peopleNation,
                                         const std::u16string& nationalityCode) {
  return peopleNation + u"/" + nationalityCode;
}

std::u16string ForeignNewValidityText(const std::u16string& start, const std::u16string& end) {
  return DottedDate(start) + u"-" + (end == kWithoutEnd ? kWithoutEnd : DottedDate(end));
}

std::u16string EnglishNameLine(const std::u16string& englishName, int line) {
  constexpr size_t kFirstLineLength = 25;
  if (line == 0) return Clip(englishName, 0, kFirstLineLength);
  if (line == 1) return Clip(englishName, kFirstLineLength);
  return std::u16string();
}


ResidentItems ResidentItemsFromRecord(const CardRecord& record) {
  using Item = ResidentItem;
  const BirthParts birth = SplitBirth(record.PeopleBirthday);
  ResidentItems items;
  items[Item::kName] = record.PeopleName;
  items[Item::kSex] = record.PeopleSex;
  items[Item::kNation] = record.PeopleNation;
  items[Item::kBirthYear] = birth.year;
  items[Item::kBirthMonth] = birth.month;
  items[Item::kBirthDay] = birth.day;
  items[Item::kAddress] = record.PeopleAddress;
  items[Item::kNumber] = record.PeopleIDCode;
  items[Item::kAuthority] = record.Department;
  items[Item::kValidity] = CardValidityText(JoinValidity(record.StartDate, record.EndDate));
  return items;
}

PermitItems PermitItemsFromRecord(const CardRecord& record) {
  using Item = PermitItem;
  const BirthParts birth = SplitBirth(record.PeopleBirthday);
  PermitItems items;
  items[Item::kName] = record.PeopleName;
  items[Item::kSex] = record.PeopleSex;
  items[Item::kNation] = record.PeopleNation;
  items[Item::kBirthYear] = birth.year;
  items[Item::kBirthMonth] = birth.month;
  items[Item::kBirthDay] = birth.day;
  items[Item::kAddress] = record.PeopleAddress;
  items[Item::kNumber] = record.PeopleIDCode;
  items[Item::kAuthority] = record.Department;
  items[Item::kValidity] = CardValidityText(JoinValidity(record.StartDate, record.EndDate));
  items[Item::kPassNumber] = record.PassCheckID;
  items[Item::kIssueCount] = IssueCountText(record.IssuesNum);
  return items;
}

ForeignOldItems ForeignOldItemsFromRecord(const CardRecord& record) {
  using Item = ForeignOldItem;
  ForeignOldItems items;
  items[Item::kEnglishName] = record.PeopleName;
  items[Item::kChineseName] = record.ChineseName;
  items[Item::kSex] = record.PeopleSex;
  items[Item::kNationality] = record.PeopleNation;
  items[Item::kBirth] = record.PeopleBirthday;
  items[Item::kCardNumber] = record.PeopleIDCode;
  items[Item::kAuthority] = record.Department;
  items[Item::kValidity] = JoinValidity(record.StartDate, record.EndDate);
  items[Item::kNationalityCode] = record.NationalityCode;
  items[Item::kFixedText] = kForeignOldFixedText;
  return items;
}

ForeignNewItems ForeignNewItemsFromRecord(const CardRecord& record) {
  using Item = ForeignNewItem;
  ForeignNewItems items;
  items[Item::kEnglishName] = ForeignNewEnglishName(record.PeopleName, record.StandbyEName);
  items[Item::kChineseName] = record.ChineseName;
  items[Item::kSex] = ForeignNewSexText(record.PeopleSex);
  items[Item::kNationality] =
      ForeignNewNationalityText(record.PeopleNation, record.NationalityCode);
  items[Item::kBirth] = DottedDate(record.PeopleBirthday);
  items[Item::kCardNumber] = record.PeopleIDCode;
  items[Item::kValidity] = ForeignNewValidityText(record.StartDate, record.EndDate);
  items[Item::kNationalityCode] = record.NationalityCode;
  return items;
}

}  // namespace idmod
