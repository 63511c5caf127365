// Each card kind's rules in one row: its kind letter, the layout of its text record, the lines
// of its text export file, and the files and templates of its two faces. The decoder, the text
// export, the faces and the card fixture maker all read their kind's rules from here.
#pragma once

#include <cstddef>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"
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

struct CardKindRules {
  CardKind kind;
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

}  // namespace kind_rows

// In the order of the kinds' numbers.
inline constexpr CardKindRules kCardKindTable[] = {
    {CardKind::kResident, '\0', RowsOf(kind_rows::kResidentRecord),
     RowsOf(kind_rows::kResidentExport), u"front.bmp", u"back.bmp", kResidentFrontTemplate,
     kResidentBackTemplate, 0},
    {CardKind::kForeignOld, 'I', RowsOf(kind_rows::kForeignOldRecord),
     RowsOf(kind_rows::kForeignOldExport), u"ForeignerFront.bmp", u"Foreignerback.bmp",
     kForeignOldFrontTemplate, kForeignOldBackTemplate, 0},
    {CardKind::kPermit, 'J', RowsOf(kind_rows::kPermitRecord), RowsOf(kind_rows::kPermitExport),
     u"front.bmp", u"back.bmp", kPermitFrontTemplate, kPermitBackTaiwanTemplate,
     kPermitBackHongKongMacaoTemplate},
    {CardKind::kForeignNew, 'Y', RowsOf(kind_rows::kForeignNewRecord),
     RowsOf(kind_rows::kForeignNewExport), u"NewForeignerFront.bmp", u"NewForeignerback.bmp",
     kForeignNewFrontTemplate, kForeignNewBackTemplate, 0},
};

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

constexpr bool TableIsInKindOrder() {
  int number = 0;
  for (const CardKindRules& rules : kCardKindTable) {
    if (static_cast<int>(rules.kind) != number++) return false;
    if (!FieldsAreDisjoint(rules.textRecord)) return false;
  }
  return true;
}

static_assert(TableIsInKindOrder(), "the card-kind table is in kind order with sound layouts");

}  // namespace kind_rows

}  // namespace idmod
