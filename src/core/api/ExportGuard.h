#pragma once

#include "core/api/CallLog.h"
#include "core/api/LibraryState.h"
#include "core/api/Options.h"

namespace idmod {

class ExportLockScope {
 public:
  ExportLockScope() { EnterExportLock(); }
  ~ExportLockScope() { LeaveExportLock(); }
  ExportLockScope(const ExportLockScope&) = delete;
  ExportLockScope& operator=(const ExportLockScope&) = delete;
};

// Runs an export's body under the process-wide lock, so that a host's UI and
// polling threads never see a record that another call is replacing, and so
// that no C++ exception reaches the host: an unexpected one (out of memory,
// say) becomes the export's failure code. Idmod.ini is read at the first
// call, so that a log it names sees every call. With the Log option on, the
// call and its result become one line of the log.
template <class Body>
int Guarded(const ExportCall& call, int onFailure, Body&& body) noexcept {
  ExportLockScope lock;
  int result = onFailure;
  try {
    ReadIniOptions();
    BeginLoggedCall();
    result = body();
  } catch (...) {
    result = onFailure;
  }
  try {
    EndLoggedCall(call, result);
  } catch (...) {
  }
  return result;
}

}  // namespace idmod
