// Feeds any bytes, cut or zero-padded to a 256-byte text record, through the card-kind rule,
// every decoder and the text export lines of every kind. Beyond the sanitizers it checks what
// must hold for any card: a kind in range, the line count of each kind, fields no longer than
// their width, and the fields a kind does not carry still at their reset value.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"
#include "core/kinds/TextExport.h"
#include "core/kinds/TextRecordDecoding.h"

namespace {

using idmod::CardKind;
using idmod::CardRecord;

void Require(bool holds) {
  if (!holds) std::abort();
}

void RequireReset(const std::u16string& field) { Require(field == u" "); }

void RequireAtMost(const std::u16string& field, size_t characters) {
  Require(field.size() <= characters);
}

void CheckExportLines(const CardRecord& record) {
  const size_t lineCounts[] = {8, 10, 9, 11};
  for (int kind = 0; kind < 4; ++kind) {
    Require(idmod::TextExportLines(record, static_cast<CardKind>(kind)).size() == lineCounts[kind]);
  }
  Require(idmod::TextExportLines(record, static_cast<CardKind>(4)).empty());
}

void CheckCommonUntouched(const CardRecord& r) {
  RequireReset(r.Base64Jpg);
  RequireReset(r.Base64Bmp);
  RequireReset(r.NewAppMsg);
  RequireReset(r.Base64Front);
  RequireReset(r.Base64Back);
  Require(r.SexCode == 0 || r.SexCode == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t text[idmod::kTextRecordSize] = {};
  std::memcpy(text, data, size < sizeof text ? size : sizeof text);

  auto kind = static_cast<CardKind>(-1);
  Require(idmod::DetectCardKind(text, &kind));
  Require(static_cast<int>(kind) >= 0 && static_cast<int>(kind) <= 3);

  auto resident = std::make_unique<CardRecord>();
  idmod::DecodeTextRecord(*resident, text, CardKind::kResident);
  CheckCommonUntouched(*resident);
  RequireAtMost(resident->PeopleName, 15);
  RequireAtMost(resident->PeopleAddress, 35);
  RequireReset(resident->NationalityCode);
  RequireReset(resident->ChineseName);
  RequireReset(resident->PassCheckID);
  RequireReset(resident->StandbyEName);
  Require(resident->IssuesNum == 0);
  CheckExportLines(*resident);

  auto oldCard = std::make_unique<CardRecord>();
  idmod::DecodeTextRecord(*oldCard, text, CardKind::kForeignOld);
  CheckCommonUntouched(*oldCard);
  RequireAtMost(oldCard->PeopleName, 60);
  RequireAtMost(oldCard->NationalityCode, 3);
  RequireAtMost(oldCard->Department, 4);
  RequireReset(oldCard->PeopleAddress);
  RequireReset(oldCard->OldIDCardNumber);
  Require(oldCard->NationCode == 0 && oldCard->IssuesNum == 0);
  CheckExportLines(*oldCard);

  auto permit = std::make_unique<CardRecord>();
  idmod::DecodeTextRecord(*permit, text, CardKind::kPermit);
  CheckCommonUntouched(*permit);
  RequireAtMost(permit->PassCheckID, 9);
  RequireReset(permit->PeopleNation);
  RequireReset(permit->NationalityCode);
  Require(permit->NationCode == 0);
  CheckExportLines(*permit);

  auto newCard = std::make_unique<CardRecord>();
  idmod::DecodeTextRecord(*newCard, text, CardKind::kForeignNew);
  CheckCommonUntouched(*newCard);
  RequireAtMost(newCard->PeopleName, 35);
  RequireAtMost(newCard->StandbyEName, 11);
  RequireAtMost(newCard->OldIDCardNumber, 3);
  RequireReset(newCard->Department);
  RequireReset(newCard->CertVersion);
  RequireReset(newCard->PeopleAddress);
  CheckExportLines(*newCard);

  return 0;
}
