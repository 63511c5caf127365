// The exports beyond the catalogue (prefix Idmod_): the version, options and
// the last error.
#include <windows.h>

#include <string>

#include "api/BufferContract.h"
#include "api/ExportGuard.h"
#include "api/Exports.h"
#include "api/LastError.h"
#include "api/Options.h"
#include "win/MemoryProbe.h"

using namespace idmod;

namespace {

// Longer texts are no option name or path the library would take.
constexpr size_t kMaxOptionText = 32767;

// The host's zero-terminated UTF-16 text, when all of it can be read.
bool HostWideText(const wchar_t* text, std::wstring& out) {
  if (text == nullptr) return false;
  HostMemoryProbe probe;
  for (size_t at = 0; at <= kMaxOptionText; ++at) {
    if (!probe.Readable(text + at, sizeof(wchar_t))) return false;
    if (text[at] == L'\0') {
      out.assign(text, at);
      return true;
    }
  }
  return false;
}

}  // namespace

IDMOD_EXPORT Idmod_GetVersion() {
  return Guarded(0, [] { return IDMOD_VERSION_NUMBER; });
}

IDMOD_EXPORT Idmod_SetOption(const wchar_t* name, const wchar_t* value) {
  return Guarded(0, [&] {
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

IDMOD_EXPORT Idmod_GetLastError(int* moduleCode, wchar_t* text, int* size) {
  return Guarded(0, [&] {
    if (!HostBufferWritable(text, size)) return 0;
    if (moduleCode != nullptr && !HostRangeWritable(moduleCode, sizeof(int))) return 0;
    const LastFailure failure = LastFailureOfThisThread();
    const std::wstring message = LastFailureText(failure);
    if (!DeliverBytes(text, size, message.c_str(), (message.size() + 1) * sizeof(wchar_t))) {
      return 0;
    }
    if (moduleCode != nullptr) *moduleCode = failure.moduleCode;
    return 1;
  });
}

IDMOD_EXPORT Idmod_FindReader(int* port) {
  return Guarded(0, [&] {
    if (port == nullptr || !HostRangeWritable(port, sizeof(int))) {
      SetLastFailure(ReaderStatus::BadBuffer);
      return 0;
    }
    ReaderSession* session = Session();
    int found = 0;
    const ReaderResult result =
        session ? session->FindReader(found) : ReaderResult{ReaderStatus::NoModule};
    if (!result.ok()) {
      SetLastFailure(result.status, result.moduleCode);
      return 0;
    }
    *port = found;
    return 1;
  });
}
