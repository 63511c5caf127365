// Binding to the reader vendor's module library ("sdtapi_U.dll" or
// "sdtapi_D.dll") and the photo decoder library ("WltRS.dll"), both loaded
// at run time from the module folder and resolved entry point by entry point.
#pragma once

#include <windows.h>

#include <string>

namespace idmod {

// Every entry point uses the standard calling convention; 144 is the module's
// success code (159 for SDT_StartFindIDCard).
using SdtOpenPortFn = int(__stdcall*)(int port);
using SdtClosePortFn = int(__stdcall*)(int port);
using SdtStartFindIDCardFn = int(__stdcall*)(int port, unsigned char* manageInfo, int ifOpen);
using SdtSelectIDCardFn = int(__stdcall*)(int port, unsigned char* manageInfo, int ifOpen);
using SdtReadBaseMsgFn = int(__stdcall*)(int port, unsigned char* text, unsigned int* textLength,
                                         unsigned char* photo, unsigned int* photoLength,
                                         int ifOpen);
using SdtReadBaseFPMsgFn = int(__stdcall*)(int port, unsigned char* text, unsigned int* textLength,
                                           unsigned char* photo, unsigned int* photoLength,
                                           unsigned char* fingerprint,
                                           unsigned int* fingerprintLength, int ifOpen);
using SdtReadNewAppMsgFn = int(__stdcall*)(int port, unsigned char* message, unsigned int* length,
                                           int ifOpen);
using SdtGetSAMStatusFn = int(__stdcall*)(int port, int ifOpen);
using SdtGetSAMIDFn = int(__stdcall*)(int port, unsigned char* samId, int ifOpen);
using SdtGetSAMIDToStrFn = int(__stdcall*)(int port, char* samId, int ifOpen);
using SdtSetMaxRFByteFn = int(__stdcall*)(int port, unsigned char maxByte, int ifOpen);
using SdtSetCOMBaudFn = int(__stdcall*)(int port, unsigned int currentBaud, unsigned int newBaud);
using SdtCardInPositionFn = int(__stdcall*)(int* position);
using SdtSwitchAntennaFn = int(__stdcall*)(int antenna);
using WltGetBmpFn = int(__stdcall*)(char* compressedPhoto, char* bitmap);
using WltUnpackFn = int(__stdcall*)(char* compressedPhoto, char* bitmap, int option);

// The resolved entry points; a null member is a missing (optional) one.
struct ModuleEntryPoints {
  SdtOpenPortFn OpenPort = nullptr;
  SdtClosePortFn ClosePort = nullptr;
  SdtStartFindIDCardFn StartFindIDCard = nullptr;
  SdtSelectIDCardFn SelectIDCard = nullptr;
  SdtReadBaseMsgFn ReadBaseMsg = nullptr;
  SdtReadBaseFPMsgFn ReadBaseFPMsg = nullptr;
  SdtReadNewAppMsgFn ReadNewAppMsg = nullptr;
  SdtGetSAMStatusFn GetSAMStatus = nullptr;
  SdtGetSAMIDFn GetSAMID = nullptr;
  SdtGetSAMIDToStrFn GetSAMIDToStr = nullptr;
  SdtSetMaxRFByteFn SetMaxRFByte = nullptr;
  SdtSetCOMBaudFn SetCOMBaud = nullptr;
  WltGetBmpFn GetBmp = nullptr;
  WltUnpackFn Unpack = nullptr;
  SdtCardInPositionFn CardInPosition = nullptr;
  SdtSwitchAntennaFn SwitchAntenna = nullptr;
};

class ModuleBinding {
 public:
  ModuleBinding() = default;
  ModuleBinding(const ModuleBinding&) = delete;
  ModuleBinding& operator=(const ModuleBinding&) = delete;
  ~ModuleBinding() { UnloadModuleLibrary(); }

  // Loads `libraryName` and "WltRS.dll" from `folder` (each only if not loaded
  // yet) and resolves the entry points in their fixed order. At the first
  // missing required one it shows "Could not get <name> address!" and fails.
  bool LoadModuleLibrary(const std::wstring& folder, const std::wstring& libraryName);
  // Forgets every entry point, then frees both libraries.
  void UnloadModuleLibrary();

  const ModuleEntryPoints& Entry() const { return entry_; }

 private:
  HMODULE reader_ = nullptr;
  HMODULE photo_ = nullptr;
  ModuleEntryPoints entry_;
};

}  // namespace idmod
