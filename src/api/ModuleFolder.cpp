#include "api/ModuleFolder.h"

namespace idmod {

std::wstring GetModuleFolder(HMODULE libraryModule) {
  if (libraryModule == nullptr) return std::wstring();
  wchar_t fileName[520] = {};
  GetModuleFileNameW(libraryModule, fileName, 520);
  // A host may have loaded us through an 8.3 path; files beside the library
  // are named by its long form, whatever form the host used.
  wchar_t shortName[200] = {};
  GetShortPathNameW(fileName, shortName, 200);
  wchar_t longName[200] = {};
  GetLongPathNameW(shortName, longName, 200);
  std::wstring path(longName);
  size_t cut = path.find_last_of(L'\\');
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

}  // namespace idmod
