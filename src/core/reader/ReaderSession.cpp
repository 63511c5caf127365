#include "core/reader/ReaderSession.h"

#include <cstring>
#include <utility>

namespace idmod {
namespace {

constexpr int kFingerprintSize = 1024;

ReaderResult Status(ReaderStatus status, int moduleCode = 0) { return {status, moduleCode}; }

bool NoCardAnswer(int moduleCode) {
  return moduleCode == kModuleNoCardFound || moduleCode == kModuleNoCardSelected;
}

// Ok for the module's success code; otherwise what the module's value says: the reader is not
// there (NoReader), for a card call no card is (NoCard), else a refusal (ModuleRefused). The
// value travels along, so each export publishes the code it always has.
ReaderResult Judged(int moduleCode, int success = kModuleSuccess, bool cardCall = false) {
  if (moduleCode == success) return {ReaderStatus::Ok, moduleCode};
  if (moduleCode == kModulePortFailed || moduleCode == kModuleNoAnswer) {
    return {ReaderStatus::NoReader, moduleCode};
  }
  if (cardCall && NoCardAnswer(moduleCode)) return {ReaderStatus::NoCard, moduleCode};
  return {ReaderStatus::ModuleRefused, moduleCode};
}

constexpr bool kCardCall = true;

}  // namespace

bool FlavourForPort(int port, ModuleFlavour& flavour) {
  if (port >= 1 && port <= 16) {
    flavour = ModuleFlavour::Serial;
    return true;
  }
  if (port >= 1001 && port <= 1016) {
    flavour = ModuleFlavour::Usb;
    return true;
  }
  return false;
}

ReaderSession::ReaderSession(std::unique_ptr<ModuleLibrary> library)
    : library_(std::move(library)), entry_(library_->Entry()) {
  ModuleLoaded_ = library_->Load(flavour_);
  FirstBindingFailed_ = !ModuleLoaded_;
}

ReaderSession::~ReaderSession() {
  ModuleLoaded_ = false;
  library_->Unload();
}

void ReaderSession::SwitchLibrary(ModuleFlavour flavour) {
  // The open port belongs to the module about to be unloaded: give it back
  // first. Whatever the new module does, no port is open on it yet.
  if (ModuleLoaded_ && PortOpen_) entry_.ClosePort(CurrentPort_);
  PortOpen_ = false;
  library_->Unload();
  ModuleLoaded_ = false;
  flavour_ = flavour;
  ModuleLoaded_ = library_->Load(flavour_);
}

bool ReaderSession::BindFlavourFor(int port) {
  if (FirstBindingFailed_) return false;
  // Any other number stays with whichever flavour is loaded.
  ModuleFlavour wanted;
  if (!FlavourForPort(port, wanted)) return ModuleLoaded_;
  // After a failed switch nothing is loaded; a port of either flavour loads
  // that flavour again, so one mistyped port does not need a restart.
  if (!ModuleLoaded_ || flavour_ != wanted) SwitchLibrary(wanted);
  return ModuleLoaded_;
}

ReaderResult ReaderSession::OpenPort(int port) {
  if (!BindFlavourFor(port)) return Status(ReaderStatus::NoModule);
  const int opened = entry_.OpenPort(port);
  // Whatever the module answers, a port that did not open has no reader for the host.
  if (opened != kModuleSuccess) return Status(ReaderStatus::NoReader, opened);
  const int security = entry_.GetSAMStatus(port, 0);
  if (security == kModuleSuccess) {
    PortOpen_ = true;
    CurrentPort_ = port;
    return Status(ReaderStatus::Ok, opened);
  }
  // The reader answered but its security module did not: give the port back.
  entry_.ClosePort(port);
  return Status(ReaderStatus::SecurityModuleNotReady, security);
}

ReaderResult ReaderSession::ClosePort() {
  if (!ModuleLoaded_) return Status(ReaderStatus::NoModule);
  if (!PortOpen_) return Status(ReaderStatus::PortClosed);
  const int closed = entry_.ClosePort(CurrentPort_);
  PortOpen_ = false;
  return Judged(closed);
}

ReaderResult ReaderSession::SetBaudRate(int baudRate) {
  // A binding that failed further down the table has already resolved this one.
  if (entry_.SetCOMBaud == nullptr) return Status(ReaderStatus::NoEntryPoint);
  return Judged(entry_.SetCOMBaud(CurrentPort_, 0, static_cast<unsigned int>(baudRate)));
}

ReaderResult ReaderSession::FindReader(int& port) {
  // The host's open port answers already; probing others would close it.
  if (ModuleLoaded_ && PortOpen_) {
    port = CurrentPort_;
    return Status(ReaderStatus::Ok);
  }
  struct Range {
    int first;
    int last;
  };
  const Range kRanges[] = {{1001, 1016}, {1, 16}};
  // Discovery binds afresh after a failed first binding, so a host that
  // started before the reader's software was installed finds the reader once
  // it is there, without a restart; until then the session stays disabled.
  const bool disabledBefore = FirstBindingFailed_;
  FirstBindingFailed_ = false;
  bool anyFlavourLoaded = false;
  for (const Range& range : kRanges) {
    // One load per flavour: a missing one is skipped, not reported sixteen times.
    if (!BindFlavourFor(range.first)) continue;
    anyFlavourLoaded = true;
    for (int candidate = range.first; candidate <= range.last; ++candidate) {
      if (entry_.OpenPort(candidate) != kModuleSuccess) continue;
      // The host opens it with RDK_InitComm; the session keeps no port open.
      entry_.ClosePort(candidate);
      port = candidate;
      return Status(ReaderStatus::Ok);
    }
  }
  if (!anyFlavourLoaded) FirstBindingFailed_ = disabledBefore;
  return Status(anyFlavourLoaded ? ReaderStatus::NoReader : ReaderStatus::NoModule);
}

ReaderResult ReaderSession::Ready() const {
  if (!ModuleLoaded_) return Status(ReaderStatus::NoModule);
  if (!PortOpen_) return Status(ReaderStatus::PortClosed);
  return Status(ReaderStatus::Ok);
}

ReaderResult ReaderSession::FindCard() {
  if (ReaderResult ready = Ready(); !ready.ok()) return ready;
  unsigned char manageInfo[4] = {};
  return Judged(entry_.StartFindIDCard(CurrentPort_, manageInfo, 0), kFindSuccess, kCardCall);
}

ReaderResult ReaderSession::SelectCard() {
  if (ReaderResult ready = Ready(); !ready.ok()) return ready;
  unsigned char manageInfo[8] = {};
  return Judged(entry_.SelectIDCard(CurrentPort_, manageInfo, 0), kModuleSuccess, kCardCall);
}

ReaderResult ReaderSession::CardPosition(int& position) {
  if (!ModuleLoaded_) return Status(ReaderStatus::NoModule);
  if (entry_.CardInPosition == nullptr) return Status(ReaderStatus::NoEntryPoint);
  if (!PortOpen_) return Status(ReaderStatus::PortClosed);
  int value = 0;
  ReaderResult result = Judged(entry_.CardInPosition(&value));
  if (result.ok()) position = value;
  return result;
}

ReaderResult ReaderSession::SwitchAntenna(int antenna) {
  if (!ModuleLoaded_) return Status(ReaderStatus::NoModule);
  if (entry_.SwitchAntenna == nullptr) return Status(ReaderStatus::NoEntryPoint);
  if (!PortOpen_) return Status(ReaderStatus::PortClosed);
  return Judged(entry_.SwitchAntenna(antenna));
}

ReaderResult ReaderSession::SecurityModuleStatus() {
  if (ReaderResult ready = Ready(); !ready.ok()) return ready;
  return Judged(entry_.GetSAMStatus(CurrentPort_, 0));
}

ReaderResult ReaderSession::ReadRawBlocks(uint8_t* text, uint8_t* photo, uint8_t* fingerprint,
                                          bool clearFingerprintOnFallback) {
  if (ReaderResult ready = Ready(); !ready.ok()) return ready;
  const ModuleEntryPoints& entry = entry_;
  // The lengths the module reports are not used.
  unsigned int textLength = 0;
  unsigned int photoLength = 0;
  unsigned int fingerprintLength = 0;
  int result = -1;  // neither call made
  if (entry.ReadBaseFPMsg != nullptr) {
    result = entry.ReadBaseFPMsg(CurrentPort_, text, &textLength, photo, &photoLength, fingerprint,
                                 &fingerprintLength, 0);
  }
  if ((entry.ReadBaseFPMsg == nullptr || result == kReadWithoutFingerprint) &&
      entry.ReadBaseMsg != nullptr) {
    result = entry.ReadBaseMsg(CurrentPort_, text, &textLength, photo, &photoLength, 0);
    if (clearFingerprintOnFallback) std::memset(fingerprint, 0, kFingerprintSize);
  }
  return Judged(result, kModuleSuccess, kCardCall);
}

ReaderResult ReaderSession::ReadAppendedMessage(uint8_t* message128) {
  unsigned int length = 128;
  const int answer = entry_.ReadNewAppMsg(CurrentPort_, message128, &length, 0);
  // A card without an appended address, or a module that fails this read, still gives the card.
  if (NoCardAnswer(answer)) return Status(ReaderStatus::NoCard, answer);
  if (answer == kModuleNoAnswer) return Status(ReaderStatus::NoReader, answer);
  return Status(ReaderStatus::Ok);
}

ReaderResult ReaderSession::SecurityModuleIdentity(char* buffer70) {
  if (ReaderResult ready = Ready(); !ready.ok()) return ready;
  return Judged(entry_.GetSAMIDToStr(CurrentPort_, buffer70, 0));
}

ReaderResult ReaderSession::DecodePhoto(const uint8_t* compressed, uint8_t* bitmap) {
  // A decoder that only offers "unpack" cannot produce the bitmap we need.
  if (entry_.GetBmp == nullptr) return Status(ReaderStatus::PhotoNotDecoded);
  const int decoded = entry_.GetBmp(reinterpret_cast<char*>(const_cast<uint8_t*>(compressed)),
                                     reinterpret_cast<char*>(bitmap));
  return decoded == 0 ? Status(ReaderStatus::Ok) : Status(ReaderStatus::PhotoNotDecoded, decoded);
}

}  // namespace idmod
