#pragma once

#include "api/LibraryState.h"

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
// say) becomes the export's failure code.
template <class Body>
int Guarded(int onFailure, Body&& body) noexcept {
  ExportLockScope lock;
  try {
    return body();
  } catch (...) {
    return onFailure;
  }
}

// The reader session, bound to the reader modules at the first export that
// asks for it; null when it could not be created.
inline ReaderSession* Session() { return SessionOnDemand(); }

}  // namespace idmod
