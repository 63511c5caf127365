#include "api/Options.h"

#include <cwctype>
#include <vector>

#include "api/CallLog.h"
#include "api/LibraryState.h"
#include "shell/HostText.h"
#include "shell/LibraryFiles.h"
#include "shell/OutputFiles.h"

namespace idmod {
namespace {

// Option names are ASCII; any case is the same name.
bool SameName(const std::wstring& a, const wchar_t* b) {
  const std::wstring other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(other[i])))
      return false;
  }
  return true;
}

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
    UseOutputFolder(state.libraryFolder);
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
  if (SameName(name, L"Faces")) {
    if (!SwitchValue(value, on)) return false;
    state.faces = on;
    return true;
  }
  if (SameName(name, L"OutputFolder")) return ApplyOutputFolder(value);
  if (SameName(name, L"Charset")) return SetEightBitCharset(value);
  if (SameName(name, L"Log")) return UseCallLog(value);
  return false;
}

void ReadIniOptions() {
  LibraryState& state = State();
  if (state.iniOptionsRead) return;
  state.iniOptionsRead = true;
  for (const auto& [name, value] :
       ReadProfileSection(JoinPath(state.libraryFolder, L"Idmod.ini"), L"Options")) {
    // %LOCALAPPDATA% and the like in the file's values, so that one Idmod.ini beside the library
    // serves every user of the PC with a folder of their own.
    ApplyOption(name, ExpandEnvironmentVariables(value));
  }
}

}  // namespace idmod
