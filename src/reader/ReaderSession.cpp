#include "reader/ReaderSession.h"

#include <utility>

namespace idmod {
namespace {

constexpr int kModuleSuccess = 144;
constexpr int kFindSuccess = 159;
constexpr wchar_t kUsbLibrary[] = L"sdtapi_U.dll";
constexpr wchar_t kSerialLibrary[] = L"sdtapi_D.dll";

bool IsSerialPort(int port) { return port >= 1 && port <= 16; }
bool IsUsbPort(int port) { return port >= 1001 && port <= 1016; }

}  // namespace

ReaderSession::ReaderSession(std::wstring moduleFolder)
    : moduleFolder_(std::move(moduleFolder)), LibraryName_(kUsbLibrary) {
  ModuleLoaded_ = binding_.LoadModuleLibrary(moduleFolder_, LibraryName_);
}

ReaderSession::~ReaderSession() {
  ModuleLoaded_ = false;
  binding_.UnloadModuleLibrary();
}

void ReaderSession::SwitchLibrary(const wchar_t* libraryName) {
  binding_.UnloadModuleLibrary();
  ModuleLoaded_ = false;
  LibraryName_ = libraryName;
  ModuleLoaded_ = binding_.LoadModuleLibrary(moduleFolder_, LibraryName_);
}

PortOpenResult ReaderSession::OpenPort(int port) {
  // Serial ports are served by the "D" flavour, USB ports by the "U" flavour;
  // any other number stays with whichever is loaded.
  if (ModuleLoaded_ && IsSerialPort(port) && LibraryName_ == kUsbLibrary) {
    SwitchLibrary(kSerialLibrary);
  } else if (ModuleLoaded_ && IsUsbPort(port) && LibraryName_ == kSerialLibrary) {
    SwitchLibrary(kUsbLibrary);
  }
  if (!ModuleLoaded_) return {false, -2};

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
