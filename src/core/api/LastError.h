// What made the calling thread's last failing export fail, for
// Idmod_GetLastError. Failing exports set it, successful ones leave it, and
// every card read clears it when it starts.
#pragma once

#include <string>

#include "core/api/PublishedCodes.h"
#include "core/reader/ReaderStatus.h"

namespace idmod {

struct LastFailure {
  ReaderStatus status = ReaderStatus::Ok;
  int moduleCode = 0;
  std::wstring subject;  // what the failure concerns (a file, an option), or empty
};

void SetLastFailure(ReaderStatus status, int moduleCode = 0, std::wstring subject = {});
void ClearLastFailure();
LastFailure LastFailureOfThisThread();
// "<StatusName>: <sentence>", followed by ": <subject>" when there is one.
std::wstring LastFailureText(const LastFailure& failure);

// The export's published code for `result`; a status other than Ok also
// becomes the calling thread's last failure.
int Publish(Export exportName, const ReaderResult& result, int value = 0);

// Forgets the failures of threads whose library use has ended (unload).
void ForgetAllFailures();

}  // namespace idmod
