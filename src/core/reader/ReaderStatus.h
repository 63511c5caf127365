// One vocabulary for what a reader operation came to. Each export turns a
// status into its own published code (api/PublishedCodes); the module's own
// value travels beside it for the exports that pass it on.
#pragma once

namespace idmod {

enum class ReaderStatus {
  Ok,
  NoModule,                // the reader-module library or a required entry point is missing
  NoEntryPoint,            // an optional entry point the operation needs is missing
  PortClosed,              // no port is open
  ModuleRefused,           // the module answered with something other than success
  SecurityModuleNotReady,  // the port opened but the security module did not answer
  NoCardKind,              // the card was read but its kind is none we know
  PhotoNotDecoded,         // the photo decoder failed or offers no GetBmp
  BadBuffer,               // the host's buffers are unusable
  FileNotWritten,          // the read succeeded but one of its output files could not be written
  BadOption,               // an option name or value the library does not accept
  NoContent,               // no card has been read successfully since the last read started
  NoReader,                // no reader answers: the port does not open, or stopped answering
  FileNotDeleted,          // a file that reads wrote could not be removed
  BadArgument,             // a value the host passed is none the export takes
  NoField,                 // the card read has no such field (its kind carries none)
  NoCard,                  // the module found no card, or the card left the reader
};

// The status's stable name ("NoModule", "PortClosed", ...).
const char* StatusName(ReaderStatus status);
// One English sentence that says what the status means, without a final full stop.
const char* StatusSentence(ReaderStatus status);

struct ReaderResult {
  ReaderStatus status = ReaderStatus::Ok;
  // The module's own result where a module call decided the status; 0 otherwise.
  int moduleCode = 0;

  bool ok() const { return status == ReaderStatus::Ok; }
};

}  // namespace idmod
