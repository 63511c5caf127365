/*
 * Hands single fields of the current card record to the host as 8-bit text, UTF-16 text or an int.
 * A text export runs inside Guarded, checks the host's buffer, fetches the valid record, then
 * converts and copies; a step that fails sets the last error and the export returns 0. The exports
 * are thin and pass a member pointer or a text to shared helpers. The function-local caches have
 * no lock of their own and rely on the one that Guarded holds.
 */
#include <string>

#include "core/api/BufferContract.h"
#include "core/api/ExportGuard.h"
#include "core/api/Exports.h"
#include "core/kinds/CardKind.h"
#include "core/kinds/CardKindTable.h"
#include "platform/HostText.h"

using namespace idmod;

namespace {

using TextField = std::u16string CardRecord::*;

// Returns the exports' failure value, so that a refusal is a single return statement.
int Refused(ReaderStatus status) {
  SetLastFailure(status);
  return 0;
}

// Whether every unit is ASCII, which is the same bytes in every 8-bit character set. Scans the
// whole text without stopping early, so that the Base64 texts' scan runs many units a step.
bool IsAsciiText(const std::u16string& text) {
  // OR keeps every bit that some unit sets, so the result is below 0x80 only if all units are:
  // 0x41 and 0x738B give 0x73CB, which is not ASCII. An empty text gives 0 and counts as ASCII.
  char16_t seen = 0;
  for (const char16_t unit : text) seen |= unit;
  return seen < 0x80;
}

// ASCII text straight from the record; other text from its 8-bit form kept in `kept`, so that a
// host asking for one field again and again converts it once.
int DeliverAnsiText(char* buffer, int* size, const std::u16string& text, KeptAnsiText& kept) {
  if (IsAsciiText(text)) {
    // One byte for each unit and one for the terminator, so an 18-character number needs a size of
    // 19.
    const size_t count = text.size() + 1;
    // This path does not go through DeliverBytes, so it must make the size check itself before the
    // first write.
    if (!DeclaredSizeHolds(size, count)) return 0;
    const char16_t* units = text.data();
    const size_t length = text.size();
    // The cast loses nothing, because every unit was found to be below 0x80.
    for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(units[i]);
    buffer[length] = '\0';
    *size = static_cast<int>(count);
    return 1;
  }
  // The size needed here is known only after the conversion, since one UTF-16 unit may take more
  // than one byte.
  const std::string& bytes = ToAnsiKept(text, kept);
  return DeliverBytes(buffer, size, bytes.c_str(), bytes.size() + 1);
}

// Sizes count bytes, not characters: a text of two units needs 6 with its terminator.
int DeliverWideText(IDMOD_WCHAR* buffer, int* size, const std::u16string& text) {
  return DeliverBytes(buffer, size, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

// One kept 8-bit form for each field.
template <TextField field>
int AnsiField(char* buffer, int* size) {
  // Each instantiation has its own static. That is why the field is a template argument here: as a
  // plain parameter, all fields would share one cache and displace each other's text.
  static KeptAnsiText kept;
  // The buffer is checked before the record, so a bad buffer is reported as such even when no card
  // has been read.
  if (!AccessorBuffer(buffer, size)) return 0;
  const CardRecord* record = ValidRecord();
  return record ? DeliverAnsiText(buffer, size, record->*field, kept) : 0;
}

// The record already holds UTF-16, so there is no converted form to keep and the field can be an
// ordinary parameter.
int WideField(IDMOD_WCHAR* buffer, int* size, TextField field) {
  if (!AccessorBuffer(buffer, size)) return 0;
  const CardRecord* record = ValidRecord();
  return record ? DeliverWideText(buffer, size, record->*field) : 0;
}

// The faces' Base64 texts, which a mode-1 read with Faces=0 leaves undrawn: nothing is delivered
// then, rather than the space that other read modes leave.
bool FacesSkipped() {
  // A true result has already set the last error, so the caller only has to return 0.
  if (!State().facesSkipped) return false;
  SetLastFailure(ReaderStatus::NoContent, 0, L"the faces were not drawn (Faces=0)");
  return true;
}

template <TextField field>
int AnsiFaceField(char* buffer, int* size) {
  static KeptAnsiText kept;
  if (!AccessorBuffer(buffer, size)) return 0;
  const CardRecord* record = ValidRecord();
  // The order matters: without a valid record, FacesSkipped must not run, or its message about
  // Faces=0 could replace the plain NoContent.
  if (record == nullptr || FacesSkipped()) return 0;
  return DeliverAnsiText(buffer, size, record->*field, kept);
}

int WideFaceField(IDMOD_WCHAR* buffer, int* size, TextField field) {
  if (!AccessorBuffer(buffer, size)) return 0;
  const CardRecord* record = ValidRecord();
  if (record == nullptr || FacesSkipped()) return 0;
  return DeliverWideText(buffer, size, record->*field);
}

// The card kind's letter: empty for the resident card, else I, J or Y.
bool CertTypeText(const CardRecord& record, std::u16string& text) {
  // False means that the record's kind has no rules. An empty text with true is a success, and the
  // host then receives just the terminator.
  const CardKindRules* rules = RulesOf(record.Kind);
  if (rules == nullptr) return false;
  const char letter = rules->letter;
  text = letter != '\0' ? std::u16string(1, static_cast<char16_t>(letter)) : std::u16string();
  return true;
}

}  // namespace

// Each use defines two exports, the 8-bit one and its UTF-16 twin with the suffix U. The adjacent
// literals in #name "U" join, so the log shows the twin under its full name.
#define IDMOD_TEXT_ACCESSORS(name, field)                                        \
  IDMOD_EXPORT name(char* buffer, int* size) {                                   \
    return Guarded(ExportCall(#name), 0,                                         \
                   [&] { return AnsiField<&CardRecord::field>(buffer, size); }); \
  }                                                                              \
  IDMOD_EXPORT name##U(IDMOD_WCHAR* buffer, int* size) {                         \
    return Guarded(ExportCall(#name "U"), 0,                                     \
                   [&] { return WideField(buffer, size, &CardRecord::field); }); \
  }

// All of these use the plain helpers, so the Faces=0 refusal does not touch them, Getbase64BMPData
// and Getbase64JpgData included. An empty field is still delivered, as a lone terminator, with
// result 1.
IDMOD_TEXT_ACCESSORS(GetPeopleName, PeopleName)
IDMOD_TEXT_ACCESSORS(GetPeopleSex, PeopleSex)
IDMOD_TEXT_ACCESSORS(GetPeopleNation, PeopleNation)
IDMOD_TEXT_ACCESSORS(GetPeopleBirthday, PeopleBirthday)
IDMOD_TEXT_ACCESSORS(GetPeopleAddress, PeopleAddress)
IDMOD_TEXT_ACCESSORS(GetPeopleIDCode, PeopleIDCode)
IDMOD_TEXT_ACCESSORS(GetDepartment, Department)
IDMOD_TEXT_ACCESSORS(GetStartDate, StartDate)
IDMOD_TEXT_ACCESSORS(GetEndDate, EndDate)
IDMOD_TEXT_ACCESSORS(GetNewAppMsg, NewAppMsg)
IDMOD_TEXT_ACCESSORS(GetPeopleChineseName, ChineseName)
IDMOD_TEXT_ACCESSORS(GetPeopleCertVersion, CertVersion)
IDMOD_TEXT_ACCESSORS(GetPassCheckID, PassCheckID)
IDMOD_TEXT_ACCESSORS(GetOldIDCardNumber, OldIDCardNumber)
IDMOD_TEXT_ACCESSORS(GetStandbyEName, StandbyEName)
IDMOD_TEXT_ACCESSORS(Getbase64BMPData, Base64Bmp)
IDMOD_TEXT_ACCESSORS(Getbase64JpgData, Base64Jpg)

IDMOD_EXPORT Getbase64backBMPData(char* buffer, int* size) {
  return Guarded(ExportCall("Getbase64backBMPData"), 0,
                 [&] { return AnsiFaceField<&CardRecord::Base64Back>(buffer, size); });
}

IDMOD_EXPORT Getbase64backBMPDataU(IDMOD_WCHAR* buffer, int* size) {
  return Guarded(ExportCall("Getbase64backBMPDataU"), 0,
                 [&] { return WideFaceField(buffer, size, &CardRecord::Base64Back); });
}

// The front face's Base64 text has no 8-bit twin.
IDMOD_EXPORT Getbase64FrontBMPDataU(IDMOD_WCHAR* buffer, int* size) {
  return Guarded(ExportCall("Getbase64FrontBMPDataU"), 0,
                 [&] { return WideFaceField(buffer, size, &CardRecord::Base64Front); });
}

IDMOD_EXPORT GetSexCode(int* value, int* size) {
  return Guarded(ExportCall("GetSexCode"), 0, [&] {
    if (!AccessorBuffer(value, size)) return 0;
    const CardRecord* record = ValidRecord();
    if (record == nullptr) return 0;
    // Exactly 4 is required, so a larger buffer is refused as well. The size then already equals
    // the bytes delivered and needs no update.
    if (*size != 4) {
      SetLastFailure(ReaderStatus::BadBuffer, 0, L"the size must be 4");
      return 0;
    }
    *value = record->SexCode;
    return 1;
  });
}

// Exported as both GetIssuesNum and GetIssuesNumU.
IDMOD_EXPORT GetIssuesNum(int* value) {
  return Guarded(ExportCall("GetIssuesNum"), 0, [&] {
    // The record is checked before the pointer here, so a null pointer with no card read reports
    // NoContent rather than BadBuffer.
    const CardRecord* record = ValidRecord();
    if (record == nullptr) return 0;
    // There is no size argument to go by, so the room for one int is probed directly.
    if (value == nullptr || !HostRangeWritable(value, sizeof(int))) {
      SetLastFailure(ReaderStatus::BadBuffer);
      return 0;
    }
    *value = record->IssuesNum;
    return 1;
  });
}

#if !defined(_WIN32)
// The .def file gives Idmod.dll one entry point under both names; the same here.
extern "C" __attribute__((visibility("default"), alias("GetIssuesNum"))) int GetIssuesNumU(
    int* value);
#endif

// Chooses by card kind. A resident card gives its nation code in decimal without leading zeros, so
// 1 is delivered as "1" in 2 bytes, and 0 as "0". The two foreign kinds give their nationality
// code unless it is empty; what remains is refused with NoField.
IDMOD_EXPORT GetNationCode(char* buffer, int* size) {
  return Guarded(ExportCall("GetNationCode"), 0, [&] {
    if (!AccessorBuffer(buffer, size)) return 0;
    const CardRecord* record = ValidRecord();
    if (record == nullptr) return 0;
    const CardKind kind = record->Kind;
    // Comes before the comparisons so that a kind without rules reports NoCardKind and not
    // NoField.
    if (RulesOf(kind) == nullptr) return Refused(ReaderStatus::NoCardKind);
    if (kind == CardKind::kResident) {
      std::string digits = std::to_string(record->NationCode);
      return DeliverBytes(buffer, size, digits.c_str(), digits.size() + 1);
    }
    if ((kind == CardKind::kForeignOld || kind == CardKind::kForeignNew) &&
        !record->NationalityCode.empty()) {
      static KeptAnsiText kept;
      return DeliverAnsiText(buffer, size, record->NationalityCode, kept);
    }
    return Refused(ReaderStatus::NoField);
  });
}

// Decides by the fields rather than the card kind: a resident card whose
// nation code converted to 0 delivers its (reset) nationality code.
IDMOD_EXPORT GetNationCodeU(IDMOD_WCHAR* buffer, int* size) {
  return Guarded(ExportCall("GetNationCodeU"), 0, [&] {
    if (!AccessorBuffer(buffer, size)) return 0;
    const CardRecord* record = ValidRecord();
    if (record == nullptr) return 0;
    // Zero stands for no nation code here, whereas GetNationCode delivers it as a digit for a
    // resident card.
    if (record->NationCode != 0) {
      std::string digits = std::to_string(record->NationCode);
      return DeliverWideText(buffer, size, std::u16string(digits.begin(), digits.end()));
    }
    if (!record->NationalityCode.empty())
      return DeliverWideText(buffer, size, record->NationalityCode);
    return Refused(ReaderStatus::NoField);
  });
}

IDMOD_EXPORT GetCertType(char* buffer, int* size) {
  return Guarded(ExportCall("GetCertType"), 0, [&] {
    if (!AccessorBuffer(buffer, size)) return 0;
    const CardRecord* record = ValidRecord();
    std::u16string letter;
    if (record == nullptr) return 0;
    // Must follow the null check, since the record is dereferenced here.
    if (!CertTypeText(*record, letter)) return Refused(ReaderStatus::NoCardKind);
    static KeptAnsiText kept;
    return DeliverAnsiText(buffer, size, letter, kept);
  });
}

IDMOD_EXPORT GetCertTypeU(IDMOD_WCHAR* buffer, int* size) {
  return Guarded(ExportCall("GetCertTypeU"), 0, [&] {
    if (!AccessorBuffer(buffer, size)) return 0;
    const CardRecord* record = ValidRecord();
    std::u16string letter;
    if (record == nullptr) return 0;
    if (!CertTypeText(*record, letter)) return Refused(ReaderStatus::NoCardKind);
    // For a resident card the letter is empty, so 2 bytes are delivered; the other kinds take 4.
    return DeliverWideText(buffer, size, letter);
  });
}
