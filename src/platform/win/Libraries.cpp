// Libraries loaded at run time with LoadLibraryW and GetProcAddress, and the message box.
#include <windows.h>

#include "platform/Platform.h"

namespace idmod {
namespace {

// The system's words for an error, with its number: "The specified module could not be found.
// (error 126)".
std::wstring SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!words.empty() &&
         (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ')) {
    words.pop_back();
  }
  const std::wstring number = L"error " + std::to_wstring(error);
  return words.empty() ? number : words + L" (" + number + L")";
}

}  // namespace

std::wstring LibraryFileName(const std::wstring& stem) { return stem + L".dll"; }

void* OpenLibrary(const std::wstring& path, std::wstring& error) {
  HMODULE library = LoadLibraryW(path.c_str());
  if (library == nullptr) error = SystemErrorText(GetLastError());
  return library;
}

void* LibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void ForgetSymbolError() {}

std::wstring SymbolErrorText() { return SystemErrorText(GetLastError()); }

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

const bool kLoaderErrorsNameTheFile = false;

void ShowWarning(const std::string& text) {
  const std::wstring wide(text.begin(), text.end());
  MessageBoxW(nullptr, wide.c_str(), L"", MB_OK);
}

const MissingEntryWarning kMissingEntryWarning = {true, true};

}  // namespace idmod
