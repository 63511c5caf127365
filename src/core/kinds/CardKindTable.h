// Each card kind's rules in one row: its kind letter, the layout of its text record, the lines
// of its text export file, the files, templates, items and layouts of its two faces, and the
// fields a host reads of it. The decoder, the text export, the faces and the card fixture maker
// read their kind's rules from here; the hosts' field tables (service, clients, demo hosts, web
// page) are generated from it (tools/cardkinds).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"
#include "core/kinds/FaceLayout.h"
#include "core/kinds/FaceTemplateIds.h"

namespace idmod {

// The text record's fields, named for the card record fields that are filled from them. The sex
// code, nation code and count fields hold the card's decimal text.
enum class TextField {
  kPeopleName,  // the name; the English name on the foreign cards (first part on the new one)
  kSexCode,     // SexCode and PeopleSex, through the sex table
  kNationCode,  // NationCode and PeopleNation, through the nation table
  kPeopleBirthday,
  kPeopleAddress,
  kPeopleIDCode,  // identity number or card number
  kDepartment,    // issuing authority; the 4-character authority code on the old foreign card
  kStartDate,
  kEndDate,
  kNationalityCode,  // NationalityCode as read, and PeopleNation through the country table
  kChineseName,
  kCertVersion,
  kIssuesNum,  // issue count of a permit, count field of the new foreign card
  kPassCheckID,
  kOldIDCardNumber,
  kStandbyEName,  // continuation of the new foreign card's English name
};

// Where one field lies in a kind's text record, in bytes (two per character), and whether its
// trailing spaces are removed before it is stored. Bytes that no row covers are not read.
struct TextRecordRow {
  TextField field;
  size_t offset;
  size_t width;
  bool trimmed;
};

// What one line of the text export file holds: a record field as it stands, or a composed line.
enum class ExportLine {
  kPeopleName,
  kPeopleSex,
  kPeopleNation,
  kBirthLine,  // the birth date with hyphens
  kPeopleAddress,
  kPeopleIDCode,
  kDepartment,
  kValidityLine,  // StartDate "-" EndDate
  kNationalityCode,
  kChineseName,
  kCertVersion,
  kPassCheckID,
  kCountLine,  // IssuesNum in decimal
  kOldIDCardNumber,
  kStandbyEName,
};

// One field as a host reads it through a UTF-16 accessor, with its names for the hosts.
struct HostFieldRow {
  const char* name;       // the card record's name, as Idmod.h and the hosts' JSON name it
  const char* accessor;   // the U export that delivers it
  bool numeric;           // decimal text, given as a number in the hosts' JSON
  const char* attribute;  // the Python package's attribute
  const char* english;    // the label for people, in English and in Chinese (UTF-8)
  const char* chinese;
};

template <typename T>
struct TableRows {
  const T* first;
  size_t count;
  constexpr const T* begin() const { return first; }
  constexpr const T* end() const { return first + count; }
  constexpr size_t size() const { return count; }
};

template <typename T, size_t N>
constexpr TableRows<T> RowsOf(const T (&rows)[N]) {
  return {rows, N};
}

// The kind's face items made from a card record, indexed by the kind's item ids (ResidentItem,
// PermitItem, ...) as its layouts name them.
using FaceItemsRule = std::vector<std::u16string> (*)(const CardRecord& record);
// The layout of one face for a card record (the permit's back depends on its pass number).
using FaceLayoutRule = const FaceLayout& (*)(const CardRecord& record);

struct CardKindRules {
  CardKind kind;
  const char* key;    // the hosts' short name of the kind, as in the sample card files
  const char* title;  // for people
  // The fields a host reads, in the order the card shows them; the sex code and (where the text
  // record has one) the issue count come through their integer accessors beside these.
  TableRows<HostFieldRow> hostFields;
  // The kind byte that selects the kind; '\0' for the resident card, which every byte that is no
  // other kind's letter selects.
  char letter;
  TableRows<TextRecordRow> textRecord;
  TableRows<ExportLine> exportLines;
  // The face files, written into the output folder.
  const char16_t* frontFileName;
  const char16_t* backFileName;
  int frontTemplate;
  int backTemplate;
  // The permit's back for a Hong Kong or Macao pass number; its back otherwise is the Taiwan one.
  // 0 for the other kinds.
  int hongKongMacaoBackTemplate;
  FaceItemsRule faceItems;
  FaceLayoutRule frontLayout;
  FaceLayoutRule backLayout;
};

namespace kind_rows {

inline constexpr TextRecordRow kResidentRecord[] = {
    {TextField::kPeopleName, 0, 30, true},     {TextField::kSexCode, 30, 2, true},
    {TextField::kNationCode, 32, 4, true},     {TextField::kPeopleBirthday, 36, 16, true},
    {TextField::kPeopleAddress, 52, 70, true}, {TextField::kPeopleIDCode, 122, 36, true},
    {TextField::kDepartment, 158, 30, true},   {TextField::kStartDate, 188, 16, true},
    {TextField::kEndDate, 204, 16, true},
};

// The sex code, nationality code, card version and authority code are taken untrimmed.
inline constexpr TextRecordRow kForeignOldRecord[] = {
    {TextField::kPeopleName, 0, 120, true},    {TextField::kSexCode, 120, 2, false},
    {TextField::kPeopleIDCode, 122, 30, true}, {TextField::kNationalityCode, 152, 6, false},
    {TextField::kChineseName, 158, 30, true},  {TextField::kStartDate, 188, 16, true},
    {TextField::kEndDate, 204, 16, true},      {TextField::kPeopleBirthday, 220, 16, true},
    {TextField::kCertVersion, 236, 4, false},  {TextField::kDepartment, 240, 8, false},
};

// The resident card's layout without its nation code (a permit carries no nation), then pass
// number and issue count.
inline constexpr TextRecordRow kPermitRecord[] = {
    {TextField::kPeopleName, 0, 30, true},      {TextField::kSexCode, 30, 2, true},
    {TextField::kPeopleBirthday, 36, 16, true}, {TextField::kPeopleAddress, 52, 70, true},
    {TextField::kPeopleIDCode, 122, 36, true},  {TextField::kDepartment, 158, 30, true},
    {TextField::kStartDate, 188, 16, true},     {TextField::kEndDate, 204, 16, true},
    {TextField::kPassCheckID, 220, 18, true},   {TextField::kIssuesNum, 238, 4, true},
};

// The English name keeps the trailing spaces of its 35 characters, so that the full name is
// PeopleName followed directly by StandbyEName. The 30 bytes at 158 carry nothing this kind
// shows.
inline constexpr TextRecordRow kForeignNewRecord[] = {
    {TextField::kChineseName, 0, 30, true},      {TextField::kSexCode, 30, 2, true},
    {TextField::kIssuesNum, 32, 4, true},        {TextField::kPeopleBirthday, 36, 16, true},
    {TextField::kPeopleName, 52, 70, false},     {TextField::kPeopleIDCode, 122, 36, true},
    {TextField::kStartDate, 188, 16, true},      {TextField::kEndDate, 204, 16, true},
    {TextField::kStandbyEName, 220, 22, true},   {TextField::kNationalityCode, 242, 6, false},
    {TextField::kOldIDCardNumber, 250, 6, true},
};

inline constexpr HostFieldRow kResidentHostFields[] = {
    {"PeopleName", "GetPeopleNameU", false, "name", "Name", "姓名"},
    {"PeopleSex", "GetPeopleSexU", false, "sex", "Sex", "性别"},
    {"PeopleNation", "GetPeopleNationU", false, "nation", "Nation", "民族"},
    {"NationCode", "GetNationCodeU", true, "nation_code", "Nation code", "民族代码"},
    {"PeopleBirthday", "GetPeopleBirthdayU", false, "birth_date", "Birth date", "出生日期"},
    {"PeopleAddress", "GetPeopleAddressU", false, "address", "Address", "住址"},
    {"PeopleIDCode", "GetPeopleIDCodeU", false, "id_number", "Identity number", "公民身份号码"},
    {"Department", "GetDepartmentU", false, "issuing_authority", "Issuing authority", "签发机关"},
    {"StartDate", "GetStartDateU", false, "valid_from", "Valid from", "有效期起"},
    {"EndDate", "GetEndDateU", false, "valid_to", "Valid to", "有效期至"},
    {"NewAppMsg", "GetNewAppMsgU", false, "appended_address", "Appended address", "追加住址"},
};

inline constexpr HostFieldRow kForeignOldHostFields[] = {
    {"PeopleName", "GetPeopleNameU", false, "name", "English name", "英文姓名"},
    {"ChineseName", "GetPeopleChineseNameU", false, "chinese_name", "Chinese name", "中文姓名"},
    {"PeopleSex", "GetPeopleSexU", false, "sex", "Sex", "性别"},
    {"PeopleNation", "GetPeopleNationU", false, "nationality", "Nationality", "国籍"},
    {"NationalityCode", "GetNationCodeU", false, "nationality_code", "Nationality code",
     "国籍代码"},
    {"PeopleBirthday", "GetPeopleBirthdayU", false, "birth_date", "Birth date", "出生日期"},
    {"PeopleIDCode", "GetPeopleIDCodeU", false, "id_number", "Card number", "证件号码"},
    {"Department", "GetDepartmentU", false, "authority_code", "Authority code", "受理机关代码"},
    {"StartDate", "GetStartDateU", false, "valid_from", "Valid from", "有效期起"},
    {"EndDate", "GetEndDateU", false, "valid_to", "Valid to", "有效期至"},
    {"CertVersion", "GetPeopleCertVersionU", false, "card_version", "Card version", "证件版本号"},
};

inline constexpr HostFieldRow kPermitHostFields[] = {
    {"PeopleName", "GetPeopleNameU", false, "name", "Name", "姓名"},
    {"PeopleSex", "GetPeopleSexU", false, "sex", "Sex", "性别"},
    {"PeopleBirthday", "GetPeopleBirthdayU", false, "birth_date", "Birth date", "出生日期"},
    {"PeopleAddress", "GetPeopleAddressU", false, "address", "Address", "住址"},
    {"PeopleIDCode", "GetPeopleIDCodeU", false, "id_number", "Identity number", "公民身份号码"},
    {"Department", "GetDepartmentU", false, "issuing_authority", "Issuing authority", "签发机关"},
    {"StartDate", "GetStartDateU", false, "valid_from", "Valid from", "有效期起"},
    {"EndDate", "GetEndDateU", false, "valid_to", "Valid to", "有效期至"},
    {"PassCheckID", "GetPassCheckIDU", false, "pass_number", "Pass number", "通行证号码"},
};

inline constexpr HostFieldRow kForeignNewHostFields[] = {
    {"PeopleName", "GetPeopleNameU", false, "name", "English name", "英文姓名"},
    {"StandbyEName", "GetStandbyENameU", false, "name_continuation", "English name, continued",
     "英文姓名（续）"},
    {"ChineseName", "GetPeopleChineseNameU", false, "chinese_name", "Chinese name", "中文姓名"},
    {"PeopleSex", "GetPeopleSexU", false, "sex", "Sex", "性别"},
    {"PeopleNation", "GetPeopleNationU", false, "nationality", "Nationality", "国籍"},
    {"NationalityCode", "GetNationCodeU", false, "nationality_code", "Nationality code",
     "国籍代码"},
    {"PeopleBirthday", "GetPeopleBirthdayU", false, "birth_date", "Birth date", "出生日期"},
    {"PeopleIDCode", "GetPeopleIDCodeU", false, "id_number", "Card number", "证件号码"},
    {"StartDate", "GetStartDateU", false, "valid_from", "Valid from", "有效期起"},
    {"EndDate", "GetEndDateU", false, "valid_to", "Valid to", "有效期至"},
    {"OldIDCardNumber", "GetOldIDCardNumberU", false, "old_card_number", "Old card number",
     "旧证件号码关联项"},
};

inline constexpr ExportLine kResidentExport[] = {
    ExportLine::kPeopleName, ExportLine::kPeopleSex,     ExportLine::kPeopleNation,
    ExportLine::kBirthLine,  ExportLine::kPeopleAddress, ExportLine::kPeopleIDCode,
    ExportLine::kDepartment, ExportLine::kValidityLine,
};

inline constexpr ExportLine kForeignOldExport[] = {
    ExportLine::kPeopleName,   ExportLine::kChineseName,  ExportLine::kPeopleSex,
    ExportLine::kBirthLine,    ExportLine::kPeopleNation, ExportLine::kNationalityCode,
    ExportLine::kValidityLine, ExportLine::kPeopleIDCode, ExportLine::kDepartment,
    ExportLine::kCertVersion,
};

inline constexpr ExportLine kPermitExport[] = {
    ExportLine::kPeopleName,    ExportLine::kPeopleSex,    ExportLine::kBirthLine,
    ExportLine::kPeopleAddress, ExportLine::kPeopleIDCode, ExportLine::kDepartment,
    ExportLine::kValidityLine,  ExportLine::kPassCheckID,  ExportLine::kCountLine,
};

inline constexpr ExportLine kForeignNewExport[] = {
    ExportLine::kPeopleName,   ExportLine::kChineseName,  ExportLine::kPeopleSex,
    ExportLine::kBirthLine,    ExportLine::kPeopleNation, ExportLine::kNationalityCode,
    ExportLine::kValidityLine, ExportLine::kPeopleIDCode, ExportLine::kOldIDCardNumber,
    ExportLine::kStandbyEName, ExportLine::kCountLine,
};

template <auto ItemsFromRecord>
std::vector<std::u16string> FaceItemList(const CardRecord& record) {
  const auto items = ItemsFromRecord(record);
  return {items.begin(), items.end()};
}

// A face whose layout is the same for every card of the kind.
template <const FaceLayout& (*Layout)()>
const FaceLayout& EveryCard(const CardRecord&) {
  return Layout();
}

// The back of Hong Kong and Macao residents or of Taiwan residents, by the pass number.
inline const FaceLayout& PermitBackForCard(const CardRecord& record) {
  return PermitBackLayout(PermitKind(record.PassCheckID));
}

}  // namespace kind_rows

// In the order of the kinds' numbers.
inline constexpr CardKindRules kCardKindTable[] = {
    {CardKind::kResident, "resident", "Resident identity card",
     RowsOf(kind_rows::kResidentHostFields), '\0', RowsOf(kind_rows::kResidentRecord),
     RowsOf(kind_rows::kResidentExport), u"front.bmp", u"back.bmp", kResidentFrontTemplate,
     kResidentBackTemplate, 0, kind_rows::FaceItemList<ResidentItemsFromRecord>,
     kind_rows::EveryCard<ResidentFrontLayout>, kind_rows::EveryCard<ResidentBackLayout>},
    {CardKind::kForeignOld, "foreign-old", "Foreign permanent-resident card (old generation)",
     RowsOf(kind_rows::kForeignOldHostFields), 'I', RowsOf(kind_rows::kForeignOldRecord),
     RowsOf(kind_rows::kForeignOldExport), u"ForeignerFront.bmp", u"Foreignerback.bmp",
     kForeignOldFrontTemplate, kForeignOldBackTemplate, 0,
     kind_rows::FaceItemList<ForeignOldItemsFromRecord>,
     kind_rows::EveryCard<ForeignOldFrontLayout>, kind_rows::EveryCard<ForeignOldBackLayout>},
    {CardKind::kPermit, "permit", "Residence permit for Hong Kong, Macao and Taiwan residents",
     RowsOf(kind_rows::kPermitHostFields), 'J', RowsOf(kind_rows::kPermitRecord),
     RowsOf(kind_rows::kPermitExport), u"front.bmp", u"back.bmp", kPermitFrontTemplate,
     kPermitBackTaiwanTemplate, kPermitBackHongKongMacaoTemplate,
     kind_rows::FaceItemList<PermitItemsFromRecord>, kind_rows::EveryCard<PermitFrontLayout>,
     kind_rows::PermitBackForCard},
    {CardKind::kForeignNew, "foreign-new", "Foreign permanent-resident card (new generation)",
     RowsOf(kind_rows::kForeignNewHostFields), 'Y', RowsOf(kind_rows::kForeignNewRecord),
     RowsOf(kind_rows::kForeignNewExport), u"NewForeignerFront.bmp", u"NewForeignerback.bmp",
     kForeignNewFrontTemplate, kForeignNewBackTemplate, 0,
     kind_rows::FaceItemList<ForeignNewItemsFromRecord>,
     kind_rows::EveryCard<ForeignNewFrontLayout>, kind_rows::EveryCard<ForeignNewBackLayout>},
};

// Whether the kind's text record holds an issue count (GetIssuesNum delivers it to hosts).
constexpr bool CarriesIssueCount(const CardKindRules& rules) {
  for (const TextRecordRow& row : rules.textRecord) {
    if (row.field == TextField::kIssuesNum) return true;
  }
  return false;
}

// The kind's rules; nullptr for a value that is no card kind.
constexpr const CardKindRules* RulesOf(CardKind kind) {
  for (const CardKindRules& rules : kCardKindTable) {
    if (rules.kind == kind) return &rules;
  }
  return nullptr;
}

namespace kind_rows {

// Every field lies inside the record on whole characters, clear of the kind byte and of every
// other field, so that a record built field by field decodes to the same fields.
constexpr bool FieldsAreDisjoint(TableRows<TextRecordRow> rows) {
  for (const TextRecordRow& row : rows) {
    if (row.width == 0 || row.offset % 2 != 0 || row.width % 2 != 0) return false;
    if (row.offset + row.width > static_cast<size_t>(kTextRecordSize)) return false;
    if (row.offset <= kKindByteOffset && kKindByteOffset < row.offset + row.width) return false;
    for (const TextRecordRow& other : rows) {
      if (&other == &row) continue;
      if (row.field == other.field) return false;
      if (row.offset < other.offset + other.width && other.offset < row.offset + row.width) {
        return false;
      }
    }
  }
  return true;
}

constexpr bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// A field name stands for one accessor and one form in every kind, and once in each kind, so
// that a host may look fields up by name.
constexpr bool HostFieldsAreConsistent() {
  for (const CardKindRules& rules : kCardKindTable) {
    for (const HostFieldRow& field : rules.hostFields) {
      for (const CardKindRules& others : kCardKindTable) {
        int count = 0;
        for (const HostFieldRow& other : others.hostFields) {
          if (!SameText(field.name, other.name)) continue;
          ++count;
          if (!SameText(field.accessor, other.accessor) || field.numeric != other.numeric) {
            return false;
          }
        }
        if (count > 1) return false;
      }
    }
  }
  return true;
}

constexpr bool TableIsInKindOrder() {
  int number = 0;
  for (const CardKindRules& rules : kCardKindTable) {
    if (static_cast<int>(rules.kind) != number++) return false;
    if (!FieldsAreDisjoint(rules.textRecord)) return false;
  }
  return true;
}

static_assert(TableIsInKindOrder(), "the card-kind table is in kind order with sound layouts");
static_assert(HostFieldsAreConsistent(), "each host field has one accessor in every kind");

}  // namespace kind_rows

}  // namespace idmod
