#include "FakeModule.h"

#include <cstring>

namespace idmod::test {
namespace {

// Valid only while `current` points to an instance; the destructor sets it to null.
FakeModule& M() { return *FakeModule::current; }
std::string N(int value) { return std::to_string(value); }

int OpenPort(int port) {
  M().Record("SDT_OpenPort", N(port));
  // Ports without a reader are turned away before Answer is consulted, so a forced result for
  // SDT_OpenPort does not reach them.
  if (M().readerPorts && M().readerPorts->count(port) == 0) return 1;
  return M().Answer("SDT_OpenPort", 144);
}
int ClosePort(int port) {
  M().Record("SDT_ClosePort", N(port));
  return M().Answer("SDT_ClosePort", 144);
}
// The find reports success with 159, where the other SDT functions here use 144.
int StartFindIDCard(int port, unsigned char*, int) {
  M().Record("SDT_StartFindIDCard", N(port));
  return M().Answer("SDT_StartFindIDCard", 159);
}
int SelectIDCard(int port, unsigned char*, int) {
  M().Record("SDT_SelectIDCard", N(port));
  return M().Answer("SDT_SelectIDCard", 144);
}
int ReadBaseMsg(int port, unsigned char* text, unsigned int*, unsigned char* photo, unsigned int*,
                int) {
  M().Record("SDT_ReadBaseMsg", N(port));
  // The buffers are filled even when a failure is scripted. Capitals here and small letters in
  // ReadBaseFPMsg let a test tell which of the two reads wrote last.
  std::memset(text, 'T', 256);
  std::memset(photo, 'P', 1024);
  return M().Answer("SDT_ReadBaseMsg", 144);
}
int ReadBaseFPMsg(int port, unsigned char* text, unsigned int*, unsigned char* photo, unsigned int*,
                  unsigned char* fingerprint, unsigned int*, int) {
  M().Record("SDT_ReadBaseFPMsg", N(port));
  std::memset(text, 't', 256);
  std::memset(photo, 'p', 1024);
  std::memset(fingerprint, 'f', 1024);
  return M().Answer("SDT_ReadBaseFPMsg", 144);
}
int ReadNewAppMsg(int port, unsigned char*, unsigned int*, int) {
  M().Record("SDT_ReadNewAppMsg", N(port));
  return M().Answer("SDT_ReadNewAppMsg", 144);
}
int GetSAMStatus(int port, int) {
  M().Record("SDT_GetSAMStatus", N(port));
  return M().Answer("SDT_GetSAMStatus", 144);
}
// Leaves no trace in the call log, and its result cannot be forced; SetMaxRFByte behaves the same
// way.
int GetSAMID(int, unsigned char*, int) { return 144; }
int GetSAMIDToStr(int port, char* id, int) {
  M().Record("SDT_GetSAMIDToStr", N(port));
  std::strcpy(id, "05.01");
  return M().Answer("SDT_GetSAMIDToStr", 144);
}
int SetMaxRFByte(int, unsigned char, int) { return 144; }
int SetCOMBaud(int port, unsigned int, unsigned int baud) {
  M().Record("SDT_SetCOMBaud", N(port) + " " + std::to_string(baud));
  return M().Answer("SDT_SetCOMBaud", 144);
}
// Success is 0 here, not 144. Only the first byte of the bitmap is written.
int GetBmp(char*, char* bitmap) {
  M().Record("GetBmp");
  bitmap[0] = 'B';
  return M().Answer("GetBmp", 0);
}
int CardInPosition(int* position) {
  M().Record("SDT_CardInPosition");
  *position = M().position;
  return M().Answer("SDT_CardInPosition", 144);
}
int SwitchAntenna(int antenna) {
  M().Record("SDT_SwitchAntenna", N(antenna));
  return M().Answer("SDT_SwitchAntenna", 144);
}

// A name listed in `missingEntries` is looked up as absent although its function exists, which is
// how a test takes away one entry point. Unknown names also give null.
void* Lookup(void*, ModuleSource, const char* name) {
  static const std::map<std::string, void*> kFunctions = {
      {"SDT_OpenPort", reinterpret_cast<void*>(&OpenPort)},
      {"SDT_ClosePort", reinterpret_cast<void*>(&ClosePort)},
      {"SDT_StartFindIDCard", reinterpret_cast<void*>(&StartFindIDCard)},
      {"SDT_SelectIDCard", reinterpret_cast<void*>(&SelectIDCard)},
      {"SDT_ReadBaseMsg", reinterpret_cast<void*>(&ReadBaseMsg)},
      {"SDT_ReadBaseFPMsg", reinterpret_cast<void*>(&ReadBaseFPMsg)},
      {"SDT_ReadNewAppMsg", reinterpret_cast<void*>(&ReadNewAppMsg)},
      {"SDT_GetSAMStatus", reinterpret_cast<void*>(&GetSAMStatus)},
      {"SDT_GetSAMID", reinterpret_cast<void*>(&GetSAMID)},
      {"SDT_GetSAMIDToStr", reinterpret_cast<void*>(&GetSAMIDToStr)},
      {"SDT_SetMaxRFByte", reinterpret_cast<void*>(&SetMaxRFByte)},
      {"SDT_SetCOMBaud", reinterpret_cast<void*>(&SetCOMBaud)},
      {"GetBmp", reinterpret_cast<void*>(&GetBmp)},
      {"SDT_CardInPosition", reinterpret_cast<void*>(&CardInPosition)},
      {"SDT_SwitchAntenna", reinterpret_cast<void*>(&SwitchAntenna)},
  };
  if (M().missingEntries.count(name) != 0) return nullptr;
  auto found = kFunctions.find(name);
  return found == kFunctions.end() ? nullptr : found->second;
}

}  // namespace

FakeModule* FakeModule::current = nullptr;

FakeModule::FakeModule() { current = this; }
FakeModule::~FakeModule() { current = nullptr; }

bool FakeModule::Load(ModuleFlavour flavour) {
  flavour_ = flavour;
  calls.push_back(std::string("load ") + (flavour == ModuleFlavour::Usb ? "U" : "D"));
  if (missingFlavours.count(flavour) != 0) return false;
  loaded_ = true;
  MissingEntryPoint missing;
  return BindEntryPoints(&Lookup, nullptr, entry_, missing);
}

// Logs only when something was loaded; after a refused load there is no "unload" entry. Resetting
// the table drops the pointers bound earlier.
void FakeModule::Unload() {
  if (loaded_) calls.push_back("unload");
  loaded_ = false;
  entry_ = ModuleEntryPoints{};
}

int FakeModule::Answer(const std::string& entry, int success) {
  auto forced = results.find(entry);
  return forced == results.end() ? success : forced->second;
}

// The prefix is the flavour at the time of the call, and the space before the arguments is left
// out when there are none, as in "U GetBmp".
void FakeModule::Record(const std::string& entry, const std::string& args) {
  calls.push_back(std::string(flavour_ == ModuleFlavour::Usb ? "U " : "D ") + entry +
                  (args.empty() ? "" : " " + args));
}

}  // namespace idmod::test
