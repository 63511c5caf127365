#include "core/kinds/FaceItemsFromRecord.h"

#include "core/kinds/FaceItemDerivation.h"

namespace idmod {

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
