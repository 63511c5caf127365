/*
 * Has the decoder library fill the caller's bitmap, then copies that bitmap to a file in the temp
 * work folder.
 */
#include "imaging/PhotoDecoding.h"

#include <windows.h>

#include "carddata/CardRecord.h"
#include "reader/TempWorkFolder.h"

namespace idmod {

int DecodePhoto(const ModuleEntryPoints& entry, const uint8_t* compressed, uint8_t* bitmap) {
  // A decoder that only offers "unpack" cannot produce the bitmap we need.
  if (entry.GetBmp == nullptr) return -1;
  // Zero is the decoder's success code; on any other result no file is written.
  if (entry.GetBmp(reinterpret_cast<char*>(const_cast<uint8_t*>(compressed)),
                   reinterpret_cast<char*>(bitmap)) != 0) {
    return -1;
  }
  std::wstring path = GetTempWorkFolder() + L"\\zp.bmp";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // The file is only a by-product: if it cannot be created, the decoded bitmap still counts as
  // success.
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, bitmap, kBMPDataSize, &written, nullptr);
    CloseHandle(file);
  }
  return 1;
}

}  // namespace idmod
