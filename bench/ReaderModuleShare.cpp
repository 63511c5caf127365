#include "ReaderModuleShare.h"

namespace idmod::bench {
namespace {

constexpr int kUsbPort = 1001;
constexpr int kNoFingerprint = 33;

template <class Fn>
Fn Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

ReaderModuleShare::ReaderModuleShare(const std::wstring& folder) {
  // The module the library loaded for the USB port; this only counts a reference.
  module_ = LoadLibraryW((folder + L"\\sdtapi_U.dll").c_str());
  if (module_ == nullptr) return;
  readBaseFP_ = Entry<ReadBaseFPFn>(module_, "SDT_ReadBaseFPMsg");
  readBase_ = Entry<ReadBaseFn>(module_, "SDT_ReadBaseMsg");
  readAppended_ = Entry<ReadAppendedFn>(module_, "SDT_ReadNewAppMsg");
}

ReaderModuleShare::~ReaderModuleShare() {
  if (module_ != nullptr) FreeLibrary(module_);
}

void ReaderModuleShare::Read(bool residentCard) {
  unsigned char photo[1024];
  unsigned char fingerprint[1024];
  unsigned int textLength = 0;
  unsigned int photoLength = 0;
  unsigned int fingerprintLength = 0;
  if (readBaseFP_(kUsbPort, text_, &textLength, photo, &photoLength, fingerprint, &fingerprintLength,
                  0) == kNoFingerprint) {
    readBase_(kUsbPort, text_, &textLength, photo, &photoLength, 0);
  }
  if (residentCard && readAppended_ != nullptr) {
    unsigned char message[129] = {};
    unsigned int length = 128;
    readAppended_(kUsbPort, message, &length, 0);
  }
}

}  // namespace idmod::bench
