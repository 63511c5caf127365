#include "api/Options.h"

#include <windows.h>

#include <vector>

#include "api/CallLog.h"
#include "api/LibraryState.h"
#include "win/OutputFiles.h"

namespace idmod {
namespace {

std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// %LOCALAPPDATA% and the like in the file's values, so that one Idmod.ini
// beside the library serves every user of the PC with a folder of their own.
std::wstring Expanded(const std::wstring& value) {
  if (value.find(L'%') == std::wstring::npos) return value;
  const DWORD length = ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
  if (length == 0) return value;
  std::wstring expanded(length, L'\0');
  if (ExpandEnvironmentStringsW(value.c_str(), expanded.data(), length) == 0) return value;
  expanded.resize(wcslen(expanded.c_str()));
  return expanded;
}

bool SameName(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// "1" turns a switch on, "0" off; anything else is refused.
bool SwitchValue(const std::wstring& value, bool& on) {
  if (value == L"1" || value == L"0") {
    on = value == L"1";
    return true;
  }
  return false;
}

bool ApplyOutputFolder(std::wstring folder) {
  LibraryState& state = State();
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.empty()) {
    UseOutputFolder(state.moduleFolder);
    return true;
  }
  if (!CreateFolderPath(folder)) return false;
  UseOutputFolder(folder);
  return true;
}

}  // namespace

bool ApplyOption(const std::wstring& name, const std::wstring& value) {
  LibraryState& state = State();
  bool on = true;
  if (SameName(name, L"Messages")) {
    if (!SwitchValue(value, on)) return false;
    state.messages = on;
    return true;
  }
  if (SameName(name, L"WriteFiles")) {
    if (!SwitchValue(value, on)) return false;
    SetFileWritesEnabled(on);
    return true;
  }
  if (SameName(name, L"OutputFolder")) return ApplyOutputFolder(value);
  if (SameName(name, L"Log")) return UseCallLog(value);
  return false;
}

void ReadIniOptions() {
  LibraryState& state = State();
  if (state.iniOptionsRead) return;
  state.iniOptionsRead = true;
  const std::wstring path = state.moduleFolder + L"\\Idmod.ini";
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  // The section as "name=value" entries, each ended by a zero, the list by a second zero.
  std::vector<wchar_t> section(32768, L'\0');
  const DWORD length = GetPrivateProfileSectionW(L"Options", section.data(),
                                                 static_cast<DWORD>(section.size()), path.c_str());
  for (DWORD at = 0; at < length && section[at] != L'\0';) {
    const std::wstring entry(section.data() + at);
    at += static_cast<DWORD>(entry.size()) + 1;
    const size_t equals = entry.find(L'=');
    if (equals == std::wstring::npos) continue;
    ApplyOption(Trimmed(entry.substr(0, equals)), Expanded(Trimmed(entry.substr(equals + 1))));
  }
}

}  // namespace idmod
