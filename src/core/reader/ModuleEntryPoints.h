// The entry points of the reader vendor's module library and of the photo
// decoder library, as the reader session calls them. Portable: the module
// loader resolves them (GetProcAddress, dlsym) into this table.
#pragma once

#if defined(_WIN32)
#define IDMOD_MODULE_CALL __stdcall
#else
#define IDMOD_MODULE_CALL
#endif

namespace idmod {

using SdtOpenPortFn = int(IDMOD_MODULE_CALL*)(int port);
using SdtClosePortFn = int(IDMOD_MODULE_CALL*)(int port);
using SdtStartFindIDCardFn = int(IDMOD_MODULE_CALL*)(int port, unsigned char* manageInfo,
                                                     int ifOpen);
using SdtSelectIDCardFn = int(IDMOD_MODULE_CALL*)(int port, unsigned char* manageInfo, int ifOpen);
using SdtReadBaseMsgFn = int(IDMOD_MODULE_CALL*)(int port, unsigned char* text,
                                                 unsigned int* textLength, unsigned char* photo,
                                                 unsigned int* photoLength, int ifOpen);
using SdtReadBaseFPMsgFn = int(IDMOD_MODULE_CALL*)(int port, unsigned char* text,
                                                   unsigned int* textLength, unsigned char* photo,
                                                   unsigned int* photoLength,
                                                   unsigned char* fingerprint,
                                                   unsigned int* fingerprintLength, int ifOpen);
using SdtReadNewAppMsgFn = int(IDMOD_MODULE_CALL*)(int port, unsigned char* message,
                                                   unsigned int* length, int ifOpen);
using SdtGetSAMStatusFn = int(IDMOD_MODULE_CALL*)(int port, int ifOpen);
using SdtGetSAMIDFn = int(IDMOD_MODULE_CALL*)(int port, unsigned char* samId, int ifOpen);
using SdtGetSAMIDToStrFn = int(IDMOD_MODULE_CALL*)(int port, char* samId, int ifOpen);
using SdtSetMaxRFByteFn = int(IDMOD_MODULE_CALL*)(int port, unsigned char maxByte, int ifOpen);
using SdtSetCOMBaudFn = int(IDMOD_MODULE_CALL*)(int port, unsigned int currentBaud,
                                                unsigned int newBaud);
using SdtCardInPositionFn = int(IDMOD_MODULE_CALL*)(int* position);
using SdtSwitchAntennaFn = int(IDMOD_MODULE_CALL*)(int antenna);
using WltGetBmpFn = int(IDMOD_MODULE_CALL*)(char* compressedPhoto, char* bitmap);
using WltUnpackFn = int(IDMOD_MODULE_CALL*)(char* compressedPhoto, char* bitmap, int option);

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

// Which of the two libraries an entry point comes from.
enum class ModuleSource { Reader, Photo };

// Looks one entry point up by name in one of the loaded libraries; null when
// the library is not loaded or lacks the name.
using EntryPointLookup = void* (*)(void* context, ModuleSource source, const char* name);

// The first required entry point a binding did not find.
struct MissingEntryPoint {
  const char* name = nullptr;         // as the library exports it ("GetBmp")
  const char* fallback = nullptr;     // the name tried after it ("unpack"), or null
  const char* messageName = nullptr;  // as the message box names it ("RDK_GetBmp")
  ModuleSource source = ModuleSource::Reader;
};

// Resolves the entry points in their fixed order. At the first missing
// required one the result is false and `missing` describes it.
bool BindEntryPoints(EntryPointLookup lookup, void* context, ModuleEntryPoints& entry,
                     MissingEntryPoint& missing);

}  // namespace idmod
