/*
 * Keeps one process-wide log file and the module code of the call in progress, and formats the
 * line written for a call. The begin step forgets the old code, a module call may note a new one,
 * and the end step writes the line. Nothing here locks; Guarded runs both steps under the export
 * lock.
 */
#include "core/api/CallLog.h"

#include <memory>

#include "core/files/LogFile.h"

namespace idmod {
namespace {

// Each file of the log stays under this size; the older half is kept as PATH.1.
constexpr size_t kLogFileLimit = 1024 * 1024;

std::unique_ptr<LogFile> g_log;
bool g_hasModuleCode = false;
int g_moduleCode = 0;

}  // namespace

std::string ExportCall::Text() const {
  std::string text = exportName_;
  text += '(';
  for (size_t i = 0; i < count_; ++i) {
    if (i != 0) text += ", ";
    text += arguments_[i].name;
    text += '=';
    text += std::to_string(arguments_[i].value);
  }
  return text + ')';
}

// Result 0 with module code -1 ends the line in "= 0 module=-1".
std::string CallLine(const ExportCall& call, int result, bool hasModuleCode, int moduleCode) {
  std::string line = call.Text() + " = " + std::to_string(result);
  if (hasModuleCode) line += " module=" + std::to_string(moduleCode);
  return line;
}

bool UseCallLog(const std::wstring& path) {
  if (path.empty()) {
    g_log.reset();
    return true;
  }
  auto log = std::make_unique<LogFile>(path, kLogFileLimit);
  if (!log->IsOpen()) return false;
  g_log = std::move(log);
  return true;
}

bool CallLogOn() { return g_log != nullptr; }

void BeginLoggedCall() { g_hasModuleCode = false; }

void NoteModuleCode(int moduleCode) {
  g_hasModuleCode = true;
  g_moduleCode = moduleCode;
}

void EndLoggedCall(const ExportCall& call, int result) {
  // Tested only now, so a log opened during a call records that call too.
  if (!g_log) return;
  g_log->Append(CallLine(call, result, g_hasModuleCode, g_moduleCode));
}

void LogNote(const std::string& line) {
  if (g_log) g_log->Append(line);
}

void CloseCallLog() { g_log.reset(); }

}  // namespace idmod
