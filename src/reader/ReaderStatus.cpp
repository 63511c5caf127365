#include "reader/ReaderStatus.h"

namespace idmod {

const char* StatusName(ReaderStatus status) {
  switch (status) {
    case ReaderStatus::Ok:
      return "Ok";
    case ReaderStatus::NoModule:
      return "NoModule";
    case ReaderStatus::NoEntryPoint:
      return "NoEntryPoint";
    case ReaderStatus::PortClosed:
      return "PortClosed";
    case ReaderStatus::ModuleRefused:
      return "ModuleRefused";
    case ReaderStatus::SecurityModuleNotReady:
      return "SecurityModuleNotReady";
    case ReaderStatus::NoCardKind:
      return "NoCardKind";
    case ReaderStatus::PhotoNotDecoded:
      return "PhotoNotDecoded";
    case ReaderStatus::BadBuffer:
      return "BadBuffer";
  }
  return "Unknown";
}

}  // namespace idmod
