// The one reader session of the process: the binding to the reader-module
// library, the port state, and the module that holds the face templates.
#pragma once

#include <string>

#include "carddata/CardRecord.h"
#include "reader/ModuleBinding.h"

namespace idmod {

// Result of opening a port. `opened` is kept apart from the code because a
// module may answer SDT_OpenPort with 0, which must never read as success.
struct PortOpenResult {
  bool opened = false;
  int code = 0;  // when not opened: -2 no module, 144 security module not ready, else the module's
};

class ReaderSession {
 public:
  // `resources` is the module whose resources hold the face templates.
  ReaderSession(std::wstring moduleFolder, HMODULE resources);
  ReaderSession(const ReaderSession&) = delete;
  ReaderSession& operator=(const ReaderSession&) = delete;
  ~ReaderSession();

  PortOpenResult OpenPort(int port);
  // -2 no module, -1 no port open, 1 closed, 0 the module reported failure.
  int ClosePort();
  // The module's own SDT_SetCOMBaud result for CurrentPort, -1 without it.
  int SetBaudRate(int baudRate);

  // -3 no module, -2 no port, -1 not found / not selected, 0 done.
  int FindCard();
  int SelectCard();
  // -3 no module or no entry point, -2 no port, -1 module failure, else the position.
  int CardPosition();
  // -3 no module or no entry point, -2 no port, else the module's result.
  int SwitchAntenna(int antenna);
  // -2 no module, -1 no port, else the module's SDT_GetSAMStatus result.
  int SecurityModuleStatus();

  // Fills a fresh record from the card: raw blocks, photo and its JPEG and
  // Base64 forms, the appended address of a resident card, decoded fields.
  // -3 no module, -2 no port, -1 the module's read failed or no card kind.
  int ReadCard(CardRecord& record);
  // The card's raw blocks into the caller's buffers (text 256, photo 1024,
  // fingerprint 1024 zero-filled when the card holds none); same codes.
  int ReadRawBlocks(uint8_t* text, uint8_t* photo, uint8_t* fingerprint,
                    bool clearFingerprintOnFallback);
  // -2 no module, -1 no port, 0 identity in `buffer` (70 bytes), 1 module failure.
  int SecurityModuleIdentity(char* buffer);

  bool ModuleLoaded() const { return ModuleLoaded_; }
  bool PortOpen() const { return PortOpen_; }
  int CurrentPort() const { return CurrentPort_; }
  const std::wstring& LibraryName() const { return LibraryName_; }
  const ModuleEntryPoints& Entry() const { return binding_.Entry(); }
  const std::wstring& ModuleFolder() const { return moduleFolder_; }

  HMODULE FaceTemplates() const { return faceTemplates_; }

 private:
  void SwitchLibrary(const wchar_t* libraryName);
  // Makes the flavour that serves `port` the bound one; false when no module is bound.
  bool BindFlavourFor(int port);

  std::wstring moduleFolder_;
  HMODULE faceTemplates_;
  std::wstring LibraryName_;
  bool ModuleLoaded_ = false;
  bool FirstBindingFailed_ = false;
  ModuleBinding binding_;
  bool PortOpen_ = false;
  int CurrentPort_ = 0;
};

}  // namespace idmod
