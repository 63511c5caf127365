// The exports beyond the catalogue (prefix Idmod_): the version, options,
// the last error, the faces and the faces for print.
#include <cstring>
#include <string>
#include <vector>

#include "core/api/BufferContract.h"
#include "core/api/ExportGuard.h"
#include "core/api/Exports.h"
#include "core/api/LastError.h"
#include "core/api/Options.h"
#include "core/kinds/CardKind.h"
#include "core/kinds/CardKindTable.h"
#include "core/faces/PrintFaceLayout.h"
#include "core/imaging/CardImages.h"
#include "platform/HostText.h"
#include "platform/Platform.h"
#include "core/memory/MemoryProbe.h"
#include "core/files/OutputFiles.h"

using namespace idmod;

namespace {

// Longer texts are no option name or path the library would take.
constexpr size_t kMaxOptionText = 32767;

// The host's zero-terminated UTF-16 text, when all of it can be read.
bool HostWideText(const IDMOD_WCHAR* text, std::wstring& out) {
  if (text == nullptr) return false;
  HostMemoryProbe probe;
  for (size_t at = 0; at <= kMaxOptionText; ++at) {
    if (!probe.Readable(text + at, sizeof(IDMOD_WCHAR))) return false;
    if (text[at] == 0) {
      out = AsWide(std::u16string(text, text + at));
      return true;
    }
  }
  return false;
}

}  // namespace

IDMOD_EXPORT Idmod_GetVersion() {
  return Guarded(ExportCall("Idmod_GetVersion"), 0, [] { return IDMOD_VERSION_NUMBER; });
}

IDMOD_EXPORT Idmod_SetOption(const IDMOD_WCHAR* name, const IDMOD_WCHAR* value) {
  return Guarded(ExportCall("Idmod_SetOption"), 0, [&] {
    // The file's options come first, so that the host's call has the last word.
    ReadIniOptions();
    std::wstring optionName;
    std::wstring optionValue;
    if (!HostWideText(name, optionName) || !HostWideText(value, optionValue)) {
      SetLastFailure(ReaderStatus::BadOption);
      return 0;
    }
    if (!ApplyOption(optionName, optionValue)) {
      SetLastFailure(ReaderStatus::BadOption, 0, optionName + L"=" + optionValue);
      return 0;
    }
    return 1;
  });
}

IDMOD_EXPORT Idmod_GetLastError(int* moduleCode, IDMOD_WCHAR* text, int* size) {
  return Guarded(ExportCall("Idmod_GetLastError"), 0, [&] {
    if (!HostBufferWritable(text, size)) return 0;
    if (moduleCode != nullptr && !HostRangeWritable(moduleCode, sizeof(int))) return 0;
    const LastFailure failure = LastFailureOfThisThread();
    const std::u16string message = AsUtf16(LastFailureText(failure));
    // A buffer too small for the text leaves the failure it was to tell of.
    const size_t bytes = (message.size() + 1) * sizeof(char16_t);
    if (static_cast<size_t>(*size) < bytes) return 0;
    std::memcpy(text, message.c_str(), bytes);
    *size = static_cast<int>(bytes);
    if (moduleCode != nullptr) *moduleCode = failure.moduleCode;
    return 1;
  });
}

// The number is the status's place in ReaderStatus, which Idmod.h's IDMOD_STATUS_ constants name.
IDMOD_EXPORT Idmod_GetLastStatus() {
  return Guarded(ExportCall("Idmod_GetLastStatus"), 0,
                 [] { return static_cast<int>(LastFailureOfThisThread().status); });
}

IDMOD_EXPORT Idmod_FindReader(int* port) {
  return Guarded(ExportCall("Idmod_FindReader"), 0, [&] {
    if (port == nullptr || !HostRangeWritable(port, sizeof(int))) {
      SetLastFailure(ReaderStatus::BadBuffer);
      return 0;
    }
    ReaderSession* session = Session();
    int found = 0;
    const ReaderResult result =
        session ? session->FindReader(found) : ReaderResult{ReaderStatus::NoModule};
    if (!result.ok()) {
      SetLastFailure(result.status, result.moduleCode,
                     result.status == ReaderStatus::NoReader
                         ? L"no USB port 1001 to 1016 or serial port 1 to 16 opens"
                         : L"");
      return 0;
    }
    *port = found;
    return 1;
  });
}
// The current card's faces, kept from its mode-1 read, and the removal of the
// files that reads wrote.
namespace {

constexpr int kFaceFront = 0;
constexpr int kFaceBack = 1;
constexpr int kFaceFormatBitmap = 0;
constexpr int kFaceFormatJpeg = 1;

bool KnownFace(int side, int format) {
  return (side == kFaceFront || side == kFaceBack) &&
         (format == kFaceFormatBitmap || format == kFaceFormatJpeg);
}

const std::vector<uint8_t>& FaceBytes(const CardRecord& record, int side, int format) {
  const FaceImage& face = side == kFaceFront ? record.FrontFace : record.BackFace;
  return format == kFaceFormatBitmap ? face.bitmap : face.jpeg;
}

}  // namespace

IDMOD_EXPORT Idmod_GetFaceImage(int side, int format, unsigned char* buffer, int* size) {
  return Guarded(ExportCall("Idmod_GetFaceImage", {"side", side}, {"format", format}), 0, [&] {
    if (!KnownFace(side, format)) {
      SetLastFailure(ReaderStatus::BadArgument, 0,
                     L"side " + std::to_wstring(side) + L", format " + std::to_wstring(format));
      return 0;
    }
    // Only a successful mode-1 read draws faces; any other read leaves them empty.
    const CardRecord* record = ValidRecord();
    if (record == nullptr) return 0;
    if (State().facesSkipped) {
      SetLastFailure(ReaderStatus::NoContent, 0, L"the faces were not drawn (Faces=0)");
      return 0;
    }
    if (FaceBytes(*record, side, format).empty()) {
      SetLastFailure(ReaderStatus::NoContent);
      return 0;
    }
    const std::vector<uint8_t>& bytes = FaceBytes(*record, side, format);
    if (!AccessorBuffer(buffer, size)) return 0;
    return DeliverBytes(buffer, size, bytes.data(), bytes.size());
  });
}

IDMOD_EXPORT Idmod_DeleteOutputFiles() {
  return Guarded(ExportCall("Idmod_DeleteOutputFiles"), 0, [] {
    std::wstring firstLeft;
    if (DeleteWrittenFiles(&firstLeft)) return 1;
    SetLastFailure(ReaderStatus::FileNotDeleted, 0, firstLeft);
    return 0;
  });
}
// The current card's faces for print, drawn at true card size when asked.
namespace {

bool FacesDrawn(const CardRecord& record) {
  return !record.FrontFace.bitmap.empty() || !record.FrontFace.jpeg.empty() ||
         !record.BackFace.bitmap.empty() || !record.BackFace.jpeg.empty();
}

}  // namespace

IDMOD_EXPORT Idmod_GetPrintFace(int side, int format, int dpi, unsigned char* buffer, int* size) {
  return Guarded(ExportCall("Idmod_GetPrintFace", {"side", side}, {"dpi", dpi}), 0, [&] {
    if (!KnownFace(side, format) || dpi < kPrintDpiMin || dpi > kPrintDpiMax) {
      SetLastFailure(ReaderStatus::BadArgument, 0,
                     L"side " + std::to_wstring(side) + L", format " + std::to_wstring(format) +
                         L", dpi " + std::to_wstring(dpi));
      return 0;
    }
    // Only a successful mode-1 read leaves faces to print, also one that left the catalogue faces
    // out (Faces=0): the faces for print are drawn from the record.
    const CardRecord* record = ValidRecord();
    if (record == nullptr || (!FacesDrawn(*record) && !State().facesSkipped)) {
      SetLastFailure(ReaderStatus::NoContent);
      return 0;
    }
    const CardKind kind = record->Kind;
    if (RulesOf(kind) == nullptr) {
      SetLastFailure(ReaderStatus::NoCardKind);
      return 0;
    }
    if (!AccessorBuffer(buffer, size)) return 0;
    // The JPEG encoder runs while a port is open; a host may ask after closing it.
    ReaderSession* session = Session();
    const bool imagingRunning = session != nullptr && session->PortOpen();
    if (!imagingRunning) StartFaceImaging();
    const std::vector<uint8_t> bytes = MakePrintFaceImage(
        State().module, *record, kind, side == kFaceFront, format == kFaceFormatJpeg, dpi);
    if (!imagingRunning) StopFaceImaging();
    if (bytes.empty()) {
      SetLastFailure(ReaderStatus::NoContent, 0, L"the face for print could not be drawn");
      return 0;
    }
    return DeliverBytes(buffer, size, bytes.data(), bytes.size());
  });
}
