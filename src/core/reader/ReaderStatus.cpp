#include "core/reader/ReaderStatus.h"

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
    case ReaderStatus::FileNotWritten:
      return "FileNotWritten";
    case ReaderStatus::BadOption:
      return "BadOption";
    case ReaderStatus::NoContent:
      return "NoContent";
    case ReaderStatus::NoReader:
      return "NoReader";
    case ReaderStatus::FileNotDeleted:
      return "FileNotDeleted";
    case ReaderStatus::BadArgument:
      return "BadArgument";
    case ReaderStatus::NoField:
      return "NoField";
    case ReaderStatus::NoCard:
      return "NoCard";
  }
  return "Unknown";
}

const char* StatusSentence(ReaderStatus status) {
  switch (status) {
    case ReaderStatus::Ok:
      return "no failure";
    case ReaderStatus::NoModule:
      return "the reader-module library or one of its required entry points is missing";
    case ReaderStatus::NoEntryPoint:
      return "the reader module does not offer the entry point this call needs";
    case ReaderStatus::PortClosed:
      return "no port is open";
    case ReaderStatus::ModuleRefused:
      return "the reader module reported a failure";
    case ReaderStatus::SecurityModuleNotReady:
      return "the port opened but the reader's security module did not answer";
    case ReaderStatus::NoCardKind:
      return "the card was read but its kind is not one the library knows";
    case ReaderStatus::PhotoNotDecoded:
      return "the photo decoder is missing or could not decode the photo";
    case ReaderStatus::BadBuffer:
      return "a buffer or size the host passed is unusable or too small";
    case ReaderStatus::FileNotWritten:
      return "the card was read but an output file could not be written";
    case ReaderStatus::BadOption:
      return "the option's name or value is not accepted";
    case ReaderStatus::NoContent:
      return "no card has been read successfully since the last read started";
    case ReaderStatus::NoReader:
      return "no reader answers: the port does not open, or the reader on it stopped answering";
    case ReaderStatus::FileNotDeleted:
      return "a file that a read wrote could not be removed";
    case ReaderStatus::BadArgument:
      return "a value the host passed is not one the call accepts";
    case ReaderStatus::NoField:
      return "the card read has no such field";
    case ReaderStatus::NoCard:
      return "the reader found no card, or the card left the reader";
  }
  return "unknown status";
}

}  // namespace idmod
