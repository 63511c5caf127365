#include "core/shell/TempWorkFolder.h"

#include <windows.h>

namespace idmod {

std::wstring GetTempWorkFolder() {
  wchar_t temp[260] = {};
  DWORD length = GetTempPathW(259, temp);
  // A temporary folder that cannot be named (or does not fit) leaves the work
  // folder relative to the current folder rather than at the drive's root.
  std::wstring folder = (length == 0 || length > 259) ? std::wstring() : std::wstring(temp, length);
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  folder += L"vuzevadiriv\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

}  // namespace idmod
