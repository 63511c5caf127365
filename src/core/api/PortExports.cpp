#include <string>

#include "core/api/ExportGuard.h"
#include "core/api/Exports.h"
#include "core/api/LastError.h"
#include "core/api/PublishedCodes.h"
#include "platform/Platform.h"
#include "core/files/OutputFiles.h"

using namespace idmod;

namespace {

// Records the last opened port for other programs; never read back.
void RecordPort(int port) {
  if (!FileWritesEnabled()) return;
  const std::wstring folder = GetTempWorkFolder();
  if (!folder.empty()) RecordPortInProfile(folder + L"config.ini", port);
}

}  // namespace

IDMOD_EXPORT RDK_InitComm(int port) {
  return Guarded(ExportCall("RDK_InitComm", {"port", port}), -2, [&] {
    StartFaceImaging();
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
    StopFaceImaging();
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
