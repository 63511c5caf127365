#include "platform/win/ModuleFolder.h"

#include <vector>

namespace idmod {
namespace {

// The library's own file name, however long the install path is.
std::wstring ModuleFileName(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    const DWORD length =
        GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    // A name that filled the buffer may have been cut short.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    if (buffer.size() >= 32768) return std::wstring();
    buffer.resize(buffer.size() * 2);
  }
}

// Runs one of the path conversions that report the size they need; empty when it fails.
template <class Conversion>
std::wstring ConvertPath(const std::wstring& path, Conversion convert) {
  DWORD needed = convert(path.c_str(), nullptr, 0);
  for (int attempt = 0; attempt < 3 && needed > 0; ++attempt) {
    std::vector<wchar_t> buffer(needed);
    const DWORD length = convert(path.c_str(), buffer.data(), needed);
    if (length == 0) break;
    if (length < needed) return std::wstring(buffer.data(), length);
    needed = length;  // the file was renamed between the calls: ask again
  }
  return std::wstring();
}

}  // namespace

std::wstring GetModuleFolder(HMODULE libraryModule) {
  if (libraryModule == nullptr) return std::wstring();
  const std::wstring fileName = ModuleFileName(libraryModule);
  // A host may have loaded us through an 8.3 path; files beside the library
  // are named by its long form, whatever form the host used. Every short name
  // has a tilde, so a name without one is already long and its conversions
  // (a lookup of each folder on the way) are spared.
  if (fileName.find(L'~') == std::wstring::npos) {
    const size_t cut = fileName.find_last_of(L'\\');
    return cut == std::wstring::npos ? std::wstring() : fileName.substr(0, cut);
  }
  std::wstring path = ConvertPath(ConvertPath(fileName, GetShortPathNameW), GetLongPathNameW);
  // A volume without short names still has the name the host used.
  if (path.empty()) path = ConvertPath(fileName, GetLongPathNameW);
  if (path.empty()) path = fileName;
  size_t cut = path.find_last_of(L'\\');
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

}  // namespace idmod
