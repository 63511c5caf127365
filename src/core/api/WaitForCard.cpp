// Idmod_WaitForCard: the integration guide's polling loop inside the library, so a host waits
// for the next guest, or for the card to be taken away, with one call.
#include <string>

#include "core/api/ExportGuard.h"
#include "core/api/Exports.h"
#include "core/api/LastError.h"

using namespace idmod;

namespace {

constexpr int kWaitDone = 1;
constexpr int kWaitTimedOut = 0;
constexpr int kWaitFailed = -1;
// As often as the guide's loop asks with RDK_FindCard.
constexpr unsigned long long kPollIntervalMs = 300;

struct Poll {
  bool failed = false;  // the reader cannot tell: no module, no port, no reader
  bool cardThere = false;
  ReaderResult result;
};

// One find under the export lock; the lock is given back between polls, so other threads of the
// host fetch fields or read while one waits.
Poll PollOnce() {
  ExportLockScope lock;
  Poll poll;
  try {
    ReadIniOptions();
    ReaderSession* session = Session();
    poll.result = session ? session->FindCard() : ReaderResult{ReaderStatus::NoModule};
  } catch (...) {
    poll.result = ReaderResult{ReaderStatus::NoModule};
  }
  const ReaderStatus status = poll.result.status;
  poll.cardThere = status == ReaderStatus::Ok;
  // Any other answer of the find means no card, as RDK_FindCard's -1 does.
  poll.failed = status == ReaderStatus::NoModule || status == ReaderStatus::PortClosed ||
                status == ReaderStatus::NoReader;
  return poll;
}

}  // namespace

IDMOD_EXPORT Idmod_WaitForCard(int present, int timeoutMs) {
  const ExportCall call("Idmod_WaitForCard", {"present", present}, {"timeoutMs", timeoutMs});
  if ((present != 0 && present != 1) || timeoutMs < 0) {
    return Guarded(call, kWaitFailed, [&] {
      SetLastFailure(
          ReaderStatus::BadArgument, 0,
          L"present " + std::to_wstring(present) + L", timeoutMs " + std::to_wstring(timeoutMs));
      return kWaitFailed;
    });
  }
  const unsigned long long deadline =
      MonotonicMilliseconds() + static_cast<unsigned long long>(timeoutMs);
  Poll poll;
  int outcome = kWaitTimedOut;
  for (;;) {
    poll = PollOnce();
    if (poll.failed) {
      outcome = kWaitFailed;
      break;
    }
    if (poll.cardThere == (present == 1)) {
      outcome = kWaitDone;
      break;
    }
    const unsigned long long now = MonotonicMilliseconds();
    if (now >= deadline) break;
    const unsigned long long left = deadline - now;
    SleepMilliseconds(static_cast<unsigned int>(left < kPollIntervalMs ? left : kPollIntervalMs));
  }
  return Guarded(call, kWaitFailed, [&] {
    if (outcome == kWaitFailed) SetLastFailure(poll.result.status, poll.result.moduleCode);
    return outcome;
  });
}
