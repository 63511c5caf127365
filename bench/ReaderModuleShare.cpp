#include "ReaderModuleShare.h"

#include "InstalledLibrary.h"

namespace idmod::bench {
namespace {

constexpr int kNoFingerprint = 33;

template <class Fn>
Fn Entry(void* module, const char* name) {
  return reinterpret_cast<Fn>(FindExport(module, name));
}

}  // namespace

ReaderModuleShare::ReaderModuleShare(const std::string& folder) {
  // The module the library loaded for the USB port; this only counts a reference.
  module_ = LoadLibraryAt(folder + Host().separator + Host().moduleFile);
  if (module_ == nullptr) return;
  readBaseFP_ = Entry<ReadBaseFPFn>(module_, "SDT_ReadBaseFPMsg");
  readBase_ = Entry<ReadBaseFn>(module_, "SDT_ReadBaseMsg");
  readAppended_ = Entry<ReadAppendedFn>(module_, "SDT_ReadNewAppMsg");
}

ReaderModuleShare::~ReaderModuleShare() {
  if (module_ != nullptr) FreeLoadedLibrary(module_);
}

void ReaderModuleShare::Read(bool residentCard) {
  unsigned int textLength = 0;
  unsigned int photoLength = 0;
  unsigned int fingerprintLength = 0;
  if (readBaseFP_(kUsbPort, text_, &textLength, photo_, &photoLength, fingerprint_,
                  &fingerprintLength, 0) == kNoFingerprint) {
    readBase_(kUsbPort, text_, &textLength, photo_, &photoLength, 0);
  }
  if (residentCard && readAppended_ != nullptr) {
    unsigned char message[129] = {};
    unsigned int length = 128;
    readAppended_(kUsbPort, message, &length, 0);
  }
}

}  // namespace idmod::bench
