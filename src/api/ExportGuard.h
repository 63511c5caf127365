#pragma once

#include "api/LibraryState.h"

namespace idmod {

// Runs an export's body so that no C++ exception reaches the host: an
// unexpected one (out of memory, say) becomes the export's failure code.
template <class Body>
int Guarded(int onFailure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return onFailure;
  }
}

// The reader session, or null when the load could not create it.
inline ReaderSession* Session() { return State().session.get(); }

}  // namespace idmod
