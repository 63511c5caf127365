/*
 * Drives the exports of the Idmod.dll in a prepared folder: a call looks its export up by name,
 * passes a buffer with its size in bytes and turns the answer into a string. The constructor only
 * places the sample card, so the caller must load the library through Lib() before using a method
 * that calls an export. The free functions look at the disk, not at the library.
 */
#include "OptionFolder.h"

#include <algorithm>

namespace idmod::test {

const wchar_t kSampleName[] = L"\x9648\x601D\x8FDC";

namespace {

using SetOptionFn = int(__stdcall*)(const wchar_t*, const wchar_t*);
using LastErrorFn = int(__stdcall*)(int*, wchar_t*, int*);
using WideAccessorFn = int(__stdcall*)(wchar_t*, int*);

// The capacity counts characters, the size bytes: 64 becomes 128 on Windows. A refused call and an
// empty field both give an empty string.
std::wstring WideField(const LibraryFolder& lib, const char* name, size_t capacity) {
  std::vector<wchar_t> text(capacity, L'\0');
  int size = static_cast<int>(capacity * sizeof(wchar_t));
  if (lib.Export<WideAccessorFn>(name)(text.data(), &size) != 1) return std::wstring();
  return std::wstring(text.data());
}

}  // namespace

OptionFolder::OptionFolder(const FolderSetup& setup) : lib_(setup) {
  lib_.PutCardFile(SampleCardPath(L"resident"));
}

int OptionFolder::SetOption(const wchar_t* name, const wchar_t* value) const {
  return lib_.Export<SetOptionFn>("Idmod_SetOption")(name, value);
}

std::wstring OptionFolder::LastError(int* moduleCode) const {
  wchar_t text[1024] = {};
  int size = static_cast<int>(sizeof text);
  int code = 0;
  // On failure the caller's module code keeps its old value.
  if (lib_.Export<LastErrorFn>("Idmod_GetLastError")(&code, text, &size) != 1) return {};
  if (moduleCode != nullptr) *moduleCode = code;
  return text;
}

std::wstring OptionFolder::PeopleName() const { return WideField(lib_, "GetPeopleNameU", 64); }

std::wstring OptionFolder::FrontFaceBase64() const {
  return WideField(lib_, "Getbase64FrontBMPDataU", 1 << 20);
}

void OptionFolder::WriteIni(const std::string& content) const {
  WriteFileBytes(lib_.File(L"Idmod.ini"), std::vector<uint8_t>(content.begin(), content.end()));
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  // A folder that does not exist gives an empty list, not an error.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // A fixed order lets callers compare two listings directly.
  std::sort(names.begin(), names.end());
  return names;
}

std::wstring TempPhotoPath() {
  wchar_t temp[MAX_PATH + 1] = {};
  // The returned path already ends in a backslash.
  GetTempPathW(MAX_PATH + 1, temp);
  return std::wstring(temp) + L"vuzevadiriv\\zp.bmp";
}

}  // namespace idmod::test
