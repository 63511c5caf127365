// The call log that the Log option turns on: one line per export call with
// its time, the export, the arguments that are no card data, the result and
// the module's own code. Card content never reaches it: the exports pass only
// numbers that the host chose (ports, modes, sides) and never buffers.
#pragma once

#include <cstddef>
#include <string>

namespace idmod {

struct CallArgument {
  const char* name;
  long long value;
};

// One export call as the log names it.
class ExportCall {
 public:
  explicit ExportCall(const char* exportName) : exportName_(exportName) {}
  ExportCall(const char* exportName, CallArgument a) : exportName_(exportName), count_(1) {
    arguments_[0] = a;
  }
  ExportCall(const char* exportName, CallArgument a, CallArgument b)
      : exportName_(exportName), count_(2) {
    arguments_[0] = a;
    arguments_[1] = b;
  }

  const char* exportName() const { return exportName_; }
  // "RDK_InitComm(port=1001)"
  std::string Text() const;

 private:
  const char* exportName_;
  CallArgument arguments_[2] = {};
  size_t count_ = 0;
};

// The log's line for a call (without the time stamp and the line end): the
// export with its arguments, the result and, when a module call decided it,
// the module's code.
std::string CallLine(const ExportCall& call, int result, bool hasModuleCode, int moduleCode);

// Log=PATH: starts the log at `path` (empty stops it); false, and the log
// unchanged, when the file cannot be opened for appending.
bool UseCallLog(const std::wstring& path);
bool CallLogOn();

// Brackets one export call: Begin forgets the previous call's module code,
// End writes the line when the log is on.
void BeginLoggedCall();
void NoteModuleCode(int moduleCode);
void EndLoggedCall(const ExportCall& call, int result);

// A line of its own in the log when it is on (a refused entry of Idmod.ini); no card content.
void LogNote(const std::string& line);

// Closes the log file (unload).
void CloseCallLog();

}  // namespace idmod
