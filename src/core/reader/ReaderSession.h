// The reader session: the transport to the reader module. It owns the binding
// (which flavour is loaded), the port state and the module calls, and reports
// each operation as a ReaderStatus with the module's own code. Portable: it is
// handed the module library (ModuleLoader, or a fake in tests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/reader/ModuleLibrary.h"
#include "core/reader/ReaderStatus.h"

namespace idmod {

// The module's success code for every call but SDT_StartFindIDCard, whose is 159.
constexpr int kModuleSuccess = 144;
constexpr int kFindSuccess = 159;
// SDT_ReadBaseFPMsg reports 33 when the card holds no fingerprint.
constexpr int kReadWithoutFingerprint = 33;
// The module's answers that say the reader is not there: 1 the port is not open (or does not
// open), 2 the reader did not answer in time (a pulled cable).
constexpr int kModulePortFailed = 1;
constexpr int kModuleNoAnswer = 2;
// The card calls' answers for no card in the field: 128 none found (also a read without a
// card), 129 none to select.
constexpr int kModuleNoCardFound = 128;
constexpr int kModuleNoCardSelected = 129;

// The flavour that serves a port number; none for numbers of neither range.
bool FlavourForPort(int port, ModuleFlavour& flavour);

class ReaderSession {
 public:
  // Binds the USB flavour at once. A module missing at this first binding
  // disables the session until a discovery (FindReader) binds a flavour.
  explicit ReaderSession(std::unique_ptr<ModuleLibrary> library);
  ReaderSession(const ReaderSession&) = delete;
  ReaderSession& operator=(const ReaderSession&) = delete;
  ~ReaderSession();

  // Switches to the flavour of the port if needed, opens it and checks the
  // security module. NoReader: the port did not open. SecurityModuleNotReady:
  // the port was closed again.
  ReaderResult OpenPort(int port);
  // Ok, or the module's failure when the close failed (the port counts as closed).
  ReaderResult ClosePort();
  // SDT_SetCOMBaud for the current port, whatever the module or port state:
  // NoEntryPoint without it, else its result as the module code.
  ReaderResult SetBaudRate(int baudRate);
  // Tries the USB ports 1001 to 1016, then the serial ports 1 to 16, switching
  // flavour as an open would; the first port whose SDT_OpenPort succeeds is
  // closed again and reported in `port`. A flavour that fails to load is
  // skipped, not retried per port. With a port already open it is reported
  // without a module call. NoReader when no port answers. After a failed
  // first binding it binds again: a flavour that loads ends the disabled state.
  ReaderResult FindReader(int& port);

  ReaderResult FindCard();
  ReaderResult SelectCard();
  // Ok with the module's position value in `position`.
  ReaderResult CardPosition(int& position);
  // The module's result as the module code when the call was made.
  ReaderResult SwitchAntenna(int antenna);
  // Ok when the security module answers 144.
  ReaderResult SecurityModuleStatus();

  // The card's raw blocks into the caller's buffers (text 256, photo 1024,
  // fingerprint 1024). Read without the fingerprint when the card holds none;
  // then, if asked, the fingerprint buffer is zero-filled.
  ReaderResult ReadRawBlocks(uint8_t* text, uint8_t* photo, uint8_t* fingerprint,
                             bool clearFingerprintOnFallback);
  // The resident card's appended-address block (SDT_ReadNewAppMsg) into 128
  // bytes. The module's result is not judged, except the answers that say the
  // card left the reader (NoCard) or the reader stopped answering (NoReader,
  // 2) in the middle of the read.
  ReaderResult ReadAppendedMessage(uint8_t* message128);
  // The security module's identity as 8-bit text into 70 bytes.
  ReaderResult SecurityModuleIdentity(char* buffer70);
  // The 1024-byte compressed photo into the 38862-byte bitmap (GetBmp).
  ReaderResult DecodePhoto(const uint8_t* compressed, uint8_t* bitmap);

  // What the last failed binding missed: the file with the system's error, or the entry point.
  std::wstring BindingFailure() const { return library_->FailureDescription(); }

  bool ModuleLoaded() const { return ModuleLoaded_; }
  bool PortOpen() const { return PortOpen_; }
  int CurrentPort() const { return CurrentPort_; }
  ModuleFlavour Flavour() const { return flavour_; }

 private:
  void SwitchLibrary(ModuleFlavour flavour);
  // Makes the flavour that serves `port` the bound one; false when no module is bound.
  bool BindFlavourFor(int port);
  // NoModule or PortClosed when a card operation cannot run; Ok when it can.
  ReaderResult Ready() const;

  std::unique_ptr<ModuleLibrary> library_;
  // The library's table, taken once: the module calls go straight through it.
  const ModuleEntryPoints& entry_;
  ModuleFlavour flavour_ = ModuleFlavour::Usb;
  bool ModuleLoaded_ = false;
  bool FirstBindingFailed_ = false;
  bool PortOpen_ = false;
  int CurrentPort_ = 0;
};

}  // namespace idmod
