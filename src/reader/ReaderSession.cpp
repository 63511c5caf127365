#include "reader/ReaderSession.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "carddata/CardKind.h"
#include "carddata/TextRecordDecoding.h"
#include "imaging/Base64.h"
#include "imaging/JpegConversion.h"
#include "imaging/PhotoDecoding.h"
#include "reader/AnsiText.h"
#include "reader/MemoryProbe.h"

namespace idmod {
namespace {

constexpr int kModuleSuccess = 144;
constexpr int kFindSuccess = 159;
constexpr int kReadWithoutFingerprint = 33;
constexpr wchar_t kUsbLibrary[] = L"sdtapi_U.dll";
constexpr wchar_t kSerialLibrary[] = L"sdtapi_D.dll";

bool IsSerialPort(int port) { return port >= 1 && port <= 16; }
bool IsUsbPort(int port) { return port >= 1001 && port <= 1016; }

// Takes an allocated Base64 text into a field; a failed conversion leaves the
// field as it was.
void AssignBase64(std::u16string& field, char* text) {
  if (text == nullptr) return;
  field = FromAnsi(text, std::strlen(text));
  std::free(text);
}

}  // namespace

ReaderSession::ReaderSession(std::wstring moduleFolder, HMODULE resources)
    : moduleFolder_(std::move(moduleFolder)), faceTemplates_(resources), LibraryName_(kUsbLibrary) {
  ModuleLoaded_ = binding_.LoadModuleLibrary(moduleFolder_, LibraryName_);
  // A module missing at the first binding disables the library for good.
  FirstBindingFailed_ = !ModuleLoaded_;
}

ReaderSession::~ReaderSession() {
  ModuleLoaded_ = false;
  binding_.UnloadModuleLibrary();
}

void ReaderSession::SwitchLibrary(const wchar_t* libraryName) {
  // The open port belongs to the module about to be unloaded: give it back
  // first. Whatever the new module does, no port is open on it yet.
  if (ModuleLoaded_ && PortOpen_) binding_.Entry().ClosePort(CurrentPort_);
  PortOpen_ = false;
  binding_.UnloadModuleLibrary();
  ModuleLoaded_ = false;
  LibraryName_ = libraryName;
  ModuleLoaded_ = binding_.LoadModuleLibrary(moduleFolder_, LibraryName_);
}

bool ReaderSession::BindFlavourFor(int port) {
  if (FirstBindingFailed_) return false;
  // Serial ports are served by the "D" flavour, USB ports by the "U" flavour;
  // any other number stays with whichever is loaded.
  const wchar_t* wanted = IsSerialPort(port) ? kSerialLibrary
                          : IsUsbPort(port)  ? kUsbLibrary
                                             : nullptr;
  if (wanted == nullptr) return ModuleLoaded_;
  // After a failed switch nothing is loaded; a port of either flavour loads
  // that flavour again, so one mistyped port does not need a restart.
  if (!ModuleLoaded_ || LibraryName_ != wanted) SwitchLibrary(wanted);
  return ModuleLoaded_;
}

PortOpenResult ReaderSession::OpenPort(int port) {
  if (!BindFlavourFor(port)) return {false, -2};

  const ModuleEntryPoints& entry = binding_.Entry();
  int opened = entry.OpenPort(port);
  if (opened != kModuleSuccess) return {false, opened};

  if (entry.GetSAMStatus(port, 0) == kModuleSuccess) {
    PortOpen_ = true;
    CurrentPort_ = port;
    return {true, 0};
  }
  // The reader answered but its security module did not: give the port back.
  entry.ClosePort(port);
  return {false, kModuleSuccess};
}

int ReaderSession::ClosePort() {
  if (!ModuleLoaded_) return -2;
  if (!PortOpen_) return -1;
  int result = binding_.Entry().ClosePort(CurrentPort_);
  PortOpen_ = false;
  return result == kModuleSuccess ? 1 : 0;
}

int ReaderSession::SetBaudRate(int baudRate) {
  const ModuleEntryPoints& entry = binding_.Entry();
  if (entry.SetCOMBaud == nullptr) return -1;
  return entry.SetCOMBaud(CurrentPort_, 0, static_cast<unsigned int>(baudRate));
}

int ReaderSession::FindCard() {
  if (!ModuleLoaded_) return -3;
  if (!PortOpen_) return -2;
  unsigned char manageInfo[4] = {};
  return binding_.Entry().StartFindIDCard(CurrentPort_, manageInfo, 0) == kFindSuccess ? 0 : -1;
}

int ReaderSession::SelectCard() {
  if (!ModuleLoaded_) return -3;
  if (!PortOpen_) return -2;
  unsigned char manageInfo[8] = {};
  return binding_.Entry().SelectIDCard(CurrentPort_, manageInfo, 0) == kModuleSuccess ? 0 : -1;
}

int ReaderSession::CardPosition() {
  const ModuleEntryPoints& entry = binding_.Entry();
  if (!ModuleLoaded_ || entry.CardInPosition == nullptr) return -3;
  if (!PortOpen_) return -2;
  int position = 0;
  if (entry.CardInPosition(&position) != kModuleSuccess) return -1;
  return position;
}

int ReaderSession::SwitchAntenna(int antenna) {
  const ModuleEntryPoints& entry = binding_.Entry();
  if (!ModuleLoaded_ || entry.SwitchAntenna == nullptr) return -3;
  if (!PortOpen_) return -2;
  return entry.SwitchAntenna(antenna);
}

int ReaderSession::SecurityModuleStatus() {
  if (!ModuleLoaded_) return -2;
  if (!PortOpen_) return -1;
  return binding_.Entry().GetSAMStatus(CurrentPort_, 0);
}

}  // namespace idmod

namespace idmod {

int ReaderSession::ReadRawBlocks(uint8_t* text, uint8_t* photo, uint8_t* fingerprint,
                                 bool clearFingerprintOnFallback) {
  if (!ModuleLoaded_) return -3;
  if (!PortOpen_) return -2;
  const ModuleEntryPoints& entry = binding_.Entry();
  unsigned int textLength = 0;
  unsigned int photoLength = 0;
  unsigned int fingerprintLength = 0;
  int result = -1;
  if (entry.ReadBaseFPMsg != nullptr) {
    result = entry.ReadBaseFPMsg(CurrentPort_, text, &textLength, photo, &photoLength, fingerprint,
                                 &fingerprintLength, 0);
  }
  // The module reports 33 when the card holds no fingerprint.
  if ((entry.ReadBaseFPMsg == nullptr || result == kReadWithoutFingerprint) &&
      entry.ReadBaseMsg != nullptr) {
    result = entry.ReadBaseMsg(CurrentPort_, text, &textLength, photo, &photoLength, 0);
    if (clearFingerprintOnFallback) std::memset(fingerprint, 0, kFPDataSize);
  }
  return result == kModuleSuccess ? 0 : -1;
}

int ReaderSession::ReadCard(CardRecord& record) {
  if (!ModuleLoaded_) return -3;
  if (!PortOpen_) return -2;
  record.Reset();
  if (ReadRawBlocks(record.TextRecord, record.WltData, record.FPData, false) != 0) return -1;

  const ModuleEntryPoints& entry = binding_.Entry();
  // A photo that does not decode does not fail the read: BMPData stays zero
  // and the photo's Base64 fields keep their reset value.
  if (DecodePhoto(entry, record.WltData, record.BMPData) == 1) {
    AssignBase64(record.Base64Jpg, PhotoToJpegBase64(record));
    AssignBase64(record.Base64Bmp, Base64Alloc(record.BMPData, kBMPDataSize));
  }

  CardKind kind = CardKind::kResident;
  if (!DetectCardKind(record.TextRecord, &kind, &ReadableMemory)) return -1;
  if (kind == CardKind::kResident) {
    unsigned char message[129] = {};
    unsigned int length = 128;
    entry.ReadNewAppMsg(CurrentPort_, message, &length, 0);
    record.NewAppMsg =
        FromAnsi(reinterpret_cast<char*>(message), strnlen(reinterpret_cast<char*>(message), 128));
  }
  DecodeTextRecord(record, record.TextRecord, kind);
  return 0;
}

int ReaderSession::SecurityModuleIdentity(char* buffer) {
  if (!ModuleLoaded_) return -2;
  if (!PortOpen_) return -1;
  return binding_.Entry().GetSAMIDToStr(CurrentPort_, buffer, 0) == kModuleSuccess ? 0 : 1;
}

}  // namespace idmod
