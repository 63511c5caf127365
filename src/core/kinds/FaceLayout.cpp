#include "core/kinds/FaceLayout.h"

#include <cstdio>

#include "core/kinds/CardKindTable.h"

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

namespace {

constexpr TextPart kWhole = TextPart::kWhole;

// The faces' templates are the card-kind table's.
const CardKindRules& Rules(CardKind kind) { return *RulesOf(kind); }

}  // namespace

const FaceLayout& ResidentFrontLayout() {
  using I = ResidentItem;
  static const FaceLayout layout{
      Rules(CardKind::kResident).frontTemplate,
      398,
      251,
      FaceFrame::kDrawn,
      {
          {17, true, {{I::kName, kWhole, 75, 36}}},
          {17, true, {{I::kNumber, kWhole, 140, 203}}},
          {13,
           false,
           {{I::kSex, kWhole, 75, 68},
            {I::kNation, kWhole, 160, 68},
            {I::kBirthYear, kWhole, 75, 98},
            {I::kBirthMonth, kWhole, 140, 98},
            {I::kBirthDay, kWhole, 175, 98},
            {I::kAddress, TextPart::kWrapLine0, 75, 128},
            {I::kAddress, TextPart::kWrapLine1, 75, 148},
            {I::kAddress, TextPart::kWrapLine2, 75, 168}}},
      },
      PhotoPlacement{255, 36, PhotoSize::kOwnSize, PhotoMapping::kNone},
  };
  return layout;
}

const FaceLayout& ResidentBackLayout() {
  using I = ResidentItem;
  static const FaceLayout layout{
      Rules(CardKind::kResident).backTemplate,
      398,
      251,
      FaceFrame::kDrawn,
      {{13, false, {{I::kAuthority, kWhole, 170, 180}, {I::kValidity, kWhole, 170, 213}}}},
      std::nullopt,
  };
  return layout;
}

const FaceLayout& PermitFrontLayout() {
  using I = PermitItem;
  static const FaceLayout layout{
      Rules(CardKind::kPermit).frontTemplate,
      403,
      255,
      FaceFrame::kDrawn,
      {
          {17, true, {{I::kName, kWhole, 75, 36}}},
          {17, true, {{I::kNumber, kWhole, 140, 203}}},
          {13,
           false,
           {{I::kSex, kWhole, 75, 68},
            {I::kBirthYear, kWhole, 75, 98},
            {I::kBirthMonth, kWhole, 140, 98},
            {I::kBirthDay, kWhole, 175, 98},
            {I::kAddress, TextPart::kWrapLine0, 75, 128},
            {I::kAddress, TextPart::kWrapLine1, 75, 148},
            {I::kAddress, TextPart::kWrapLine2, 75, 168}}},
      },
      PhotoPlacement{255, 36, PhotoSize::kScaled115, PhotoMapping::kByteMapping},
  };
  return layout;
}

// Both permit backs print the same items at the same points.
static std::vector<TextGroup> PermitBackGroups() {
  using I = PermitItem;
  return {{13,
           false,
           {{I::kAuthority, kWhole, 170, 178},
            {I::kValidity, kWhole, 170, 195},
            {I::kIssueCount, kWhole, 300, 195},
            {I::kPassNumber, kWhole, 170, 211}}}};
}

const FaceLayout& PermitBackLayout(int permitKind) {
  static const FaceLayout hongKongMacao{
      Rules(CardKind::kPermit).hongKongMacaoBackTemplate,
      408,
      257,
      FaceFrame::kDrawn,
      PermitBackGroups(),
      std::nullopt,
  };
  static const FaceLayout taiwan{
      Rules(CardKind::kPermit).backTemplate,
      404,
      259,
      FaceFrame::kDrawn,
      PermitBackGroups(),
      std::nullopt,
  };
  return permitKind == 0 ? taiwan : hongKongMacao;
}

const FaceLayout& ForeignOldFrontLayout() {
  using I = ForeignOldItem;
  static const FaceLayout layout{
      Rules(CardKind::kForeignOld).frontTemplate,
      398,
      251,
      FaceFrame::kDrawn,
      {
          {16, true, {{I::kEnglishName, kWhole, 36, 36}, {I::kChineseName, kWhole, 36, 56}}},
          {17, true, {{I::kCardNumber, kWhole, 36, 216}}},
          {12,
           false,
           {{I::kSex, kWhole, 36, 88},
            {I::kBirth, kWhole, 104, 88},
            {I::kNationality, kWhole, 36, 120},
            {I::kValidity, kWhole, 36, 154},
            {I::kAuthority, kWhole, 36, 186}}},
      },
      PhotoPlacement{268, 56, PhotoSize::kOwnSize, PhotoMapping::kByteMapping},
  };
  return layout;
}

const FaceLayout& ForeignOldBackLayout() {
  static const FaceLayout layout{
      Rules(CardKind::kForeignOld).backTemplate, 394, 251, FaceFrame::kSelfCopy, {}, std::nullopt,
  };
  return layout;
}

const FaceLayout& ForeignNewFrontLayout() {
  using I = ForeignNewItem;
  static const FaceLayout layout{
      Rules(CardKind::kForeignNew).frontTemplate,
      398,
      251,
      FaceFrame::kDrawn,
      {
          {12,
           true,
           {{I::kEnglishName, TextPart::kNameLine0, 36, 40},
            {I::kEnglishName, TextPart::kNameLine1, 36, 56},
            {I::kChineseName, kWhole, 36, 76}}},
          {16, true, {{I::kCardNumber, kWhole, 116, 206}}},
          {12,
           false,
           {{I::kSex, kWhole, 36, 110},
            {I::kBirth, kWhole, 124, 110},
            {I::kNationality, kWhole, 36, 148},
            {I::kValidity, kWhole, 36, 186}}},
      },
      PhotoPlacement{268, 56, PhotoSize::kOwnSize, PhotoMapping::kPixelMapping},
  };
  return layout;
}

const FaceLayout& ForeignNewBackLayout() {
  static const FaceLayout layout{
      Rules(CardKind::kForeignNew).backTemplate, 398, 251, FaceFrame::kAsLoaded, {}, std::nullopt,
  };
  return layout;
}

PhotoExtent PhotoDestinationSize(PhotoSize size, int photoWidth, int photoHeight) {
  if (size == PhotoSize::kOwnSize) return {photoWidth, photoHeight};
  // 1.15 in whole hundredths, so that truncation is exact: 102 x 126 becomes 117 x 144.
  return {static_cast<int>(static_cast<long long>(photoWidth) * 115 / 100),
          static_cast<int>(static_cast<long long>(photoHeight) * 115 / 100)};
}

}  // namespace idmod
