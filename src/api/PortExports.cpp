#include <windows.h>
// GDI+ needs the Windows and COM types declared first.
#include <gdiplus.h>

#include <string>

#include "api/ExportGuard.h"
#include "api/Exports.h"
#include "api/LastError.h"
#include "api/PublishedCodes.h"
#include "win/OutputFiles.h"
#include "win/TempWorkFolder.h"

using namespace idmod;

namespace {

// GDI+ stays started from the first open to the next close; opening again
// while it runs starts it no second time, so each start has its shutdown.
void StartGdiplus() {
  if (State().GdiplusToken != 0) return;
  Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, nothing suppressed
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  State().GdiplusToken = token;
}

void ShutdownGdiplus() {
  if (State().GdiplusToken != 0) {
    Gdiplus::GdiplusShutdown(State().GdiplusToken);
    State().GdiplusToken = 0;
  }
}

// Records the last opened port for other programs; never read back.
void RecordPort(int port) {
  if (!FileWritesEnabled()) return;
  std::wstring path = GetTempWorkFolder() + L"config.ini";
  const DWORD access = GENERIC_READ | GENERIC_WRITE;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    file = CreateFileW(path.c_str(), access, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return;
  std::wstring value = std::to_wstring(port);
  WritePrivateProfileStringW(L"Connection", L"Port", value.c_str(), path.c_str());
  CloseHandle(file);
}

}  // namespace

IDMOD_EXPORT RDK_InitComm(int port) {
  return Guarded(ExportCall("RDK_InitComm", {"port", port}), -2, [&] {
    StartGdiplus();
    ReaderSession* session = Session();
    ReaderResult result = session ? session->OpenPort(port) : ReaderResult{ReaderStatus::NoModule};
    if (result.ok()) RecordPort(port);
    return Publish(Export::InitComm, result);
  });
}

IDMOD_EXPORT RDK_CloseComm() {
  return Guarded(ExportCall("RDK_CloseComm"), -2, [] {
    ReaderSession* session = Session();
    ReaderResult result = session ? session->ClosePort() : ReaderResult{ReaderStatus::NoModule};
    ShutdownGdiplus();
    return Publish(Export::CloseComm, result);
  });
}

IDMOD_EXPORT RDK_SetBaudRate(int baudRate) {
  return Guarded(ExportCall("RDK_SetBaudRate", {"baudRate", baudRate}), -1, [&] {
    ReaderSession* session = Session();
    ReaderResult result =
        session ? session->SetBaudRate(baudRate) : ReaderResult{ReaderStatus::NoEntryPoint};
    return Publish(Export::SetBaudRate, result);
  });
}

// Keeps no log of its own: the Log option is the library's log.
IDMOD_EXPORT RDK_OpenLog(int argument) {
  return Guarded(ExportCall("RDK_OpenLog", {"argument", argument}), 1, [] { return 1; });
}
