#include "platform/win/WinModuleLibrary.h"

#include <string>

namespace idmod {
namespace {

const wchar_t* FileName(ModuleFlavour flavour) {
  return flavour == ModuleFlavour::Serial ? L"sdtapi_D.dll" : L"sdtapi_U.dll";
}

void* Lookup(void* context, ModuleSource source, const char* name) {
  auto* modules = static_cast<HMODULE*>(context);
  HMODULE module = modules[source == ModuleSource::Reader ? 0 : 1];
  return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

std::wstring Widened(const char* text) {
  std::wstring wide;
  for (const char* c = text; *c != '\0'; ++c) wide += static_cast<wchar_t>(*c);
  return wide;
}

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

void ReportMissingEntry(const char* name) {
  std::wstring text = L"Could not get ";
  for (const char* c = name; *c != '\0'; ++c) text += static_cast<wchar_t>(*c);
  text += L" address!";
  MessageBoxW(nullptr, text.c_str(), L"", MB_OK);
}

}  // namespace

bool WinModuleLibrary::Load(ModuleFlavour flavour) {
  const std::wstring readerPath = folder_ + L"\\" + FileName(flavour);
  const std::wstring photoPath = folder_ + L"\\WltRS.dll";
  if (reader_ == nullptr) {
    reader_ = LoadLibraryW(readerPath.c_str());
    readerError_ = reader_ == nullptr ? GetLastError() : 0;
  }
  if (photo_ == nullptr) {
    photo_ = LoadLibraryW(photoPath.c_str());
    photoError_ = photo_ == nullptr ? GetLastError() : 0;
  }
  HMODULE modules[2] = {reader_, photo_};
  MissingEntryPoint missing;
  if (BindEntryPoints(&Lookup, modules, entry_, missing)) {
    failure_.clear();
    return true;
  }
  const DWORD lookupError = GetLastError();
  const bool fromReader = missing.source == ModuleSource::Reader;
  const std::wstring& path = fromReader ? readerPath : photoPath;
  if ((fromReader ? reader_ : photo_) == nullptr) {
    failure_ = path + L": " + SystemErrorText(fromReader ? readerError_ : photoError_);
  } else {
    std::wstring names = Widened(missing.name);
    if (missing.fallback != nullptr) names += L" or " + Widened(missing.fallback);
    failure_ = path + L": no entry point " + names + L": " + SystemErrorText(lookupError);
  }
  if (showMessages_ == nullptr || *showMessages_) ReportMissingEntry(missing.messageName);
  return false;
}

void WinModuleLibrary::Unload() {
  entry_ = ModuleEntryPoints{};
  if (reader_ != nullptr) {
    FreeLibrary(reader_);
    reader_ = nullptr;
  }
  if (photo_ != nullptr) {
    FreeLibrary(photo_);
    photo_ = nullptr;
  }
}

}  // namespace idmod
