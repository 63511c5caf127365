#include "core/api/ExportGuard.h"
#include "core/api/Exports.h"
#include "core/api/LastError.h"
#include "core/api/PublishedCodes.h"

using namespace idmod;

namespace {

constexpr ReaderResult kNoModule{ReaderStatus::NoModule};
constexpr ReaderResult kPortClosed{ReaderStatus::PortClosed};

ReaderResult FindOperation() { return Session() ? Session()->FindCard() : kNoModule; }
ReaderResult SelectOperation() { return Session() ? Session()->SelectCard() : kNoModule; }
bool PortIsOpen() { return Session() && Session()->PortOpen(); }

}  // namespace

IDMOD_EXPORT RDK_FindCard() {
  return Guarded(ExportCall("RDK_FindCard"), -3,
                 [] { return Publish(Export::FindCard, FindOperation()); });
}

IDMOD_EXPORT RDK_SelectCard() {
  return Guarded(ExportCall("RDK_SelectCard"), -3,
                 [] { return Publish(Export::SelectCard, SelectOperation()); });
}

// Selects only a card that was found.
IDMOD_EXPORT RDK_Authenticate() {
  return Guarded(ExportCall("RDK_Authenticate"), 0, [] {
    int found = Publish(Export::AuthenticateFind, FindOperation());
    if (found != kAuthenticateContinues) return found;
    return Publish(Export::AuthenticateSelect, SelectOperation());
  });
}

IDMOD_EXPORT RDK_AuthenticateForNoJudge() {
  return Guarded(ExportCall("RDK_AuthenticateForNoJudge"), 1, [] {
    FindOperation();
    SelectOperation();
    return 1;
  });
}

IDMOD_EXPORT RDK_CardInPosition() {
  return Guarded(ExportCall("RDK_CardInPosition"), -3, [] {
    if (!PortIsOpen()) return Publish(Export::CardInPosition, kPortClosed);
    int position = 0;
    ReaderResult result = Session()->CardPosition(position);
    return Publish(Export::CardInPosition, result, position);
  });
}

IDMOD_EXPORT RDK_SwitchAntenna(int antenna) {
  return Guarded(ExportCall("RDK_SwitchAntenna", {"antenna", antenna}), -3, [&] {
    if (!PortIsOpen()) return Publish(Export::SwitchAntenna, kPortClosed);
    return Publish(Export::SwitchAntenna, Session()->SwitchAntenna(antenna));
  });
}

IDMOD_EXPORT RDK_GetStatus() {
  return Guarded(ExportCall("RDK_GetStatus"), -1, [] {
    ReaderResult status = Session() ? Session()->SecurityModuleStatus() : kNoModule;
    return Publish(Export::GetStatus, status);
  });
}
