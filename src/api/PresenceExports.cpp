#include "api/ExportGuard.h"
#include "api/Exports.h"

using namespace idmod;

namespace {

int FindOperation() { return Session() ? Session()->FindCard() : -3; }
int SelectOperation() { return Session() ? Session()->SelectCard() : -3; }
bool PortIsOpen() { return Session() && Session()->PortOpen(); }

}  // namespace

IDMOD_EXPORT RDK_FindCard() {
  return Guarded(-3, [] { return FindOperation(); });
}

IDMOD_EXPORT RDK_SelectCard() {
  return Guarded(-3, [] { return SelectOperation(); });
}

IDMOD_EXPORT RDK_Authenticate() {
  return Guarded(0, [] {
    // 1 found and selected, 2 no card, 3 found but not selected, 4 no port,
    // 0 no reader-module library.
    auto failure = [](int code, int otherwise) {
      if (code == -3) return 0;
      if (code == -2) return 4;
      return otherwise;
    };
    int found = FindOperation();
    if (found != 0) return failure(found, 2);
    int selected = SelectOperation();
    if (selected != 0) return failure(selected, 3);
    return 1;
  });
}

IDMOD_EXPORT RDK_AuthenticateForNoJudge() {
  return Guarded(1, [] {
    FindOperation();
    SelectOperation();
    return 1;
  });
}

IDMOD_EXPORT RDK_CardInPosition() {
  return Guarded(-3, [] {
    if (!PortIsOpen()) return 0;
    return Session()->CardPosition();
  });
}

IDMOD_EXPORT RDK_SwitchAntenna(int antenna) {
  return Guarded(-3, [&] {
    if (!PortIsOpen()) return 0;
    return Session()->SwitchAntenna(antenna);
  });
}

IDMOD_EXPORT RDK_GetStatus() {
  return Guarded(-1, [] {
    int status = Session() ? Session()->SecurityModuleStatus() : -2;
    return status == 144 ? 1 : -1;
  });
}
