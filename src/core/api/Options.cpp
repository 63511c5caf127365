#include "core/api/Options.h"

#include <cwctype>
#include <vector>

#include "core/api/CallLog.h"
#include "core/api/LastError.h"
#include "core/api/LibraryState.h"
#include "platform/Platform.h"
#include "platform/HostText.h"
#include "core/files/OutputFiles.h"
#include "core/api/ValueExpansion.h"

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

std::wstring WithoutTrailingSeparators(std::wstring folder) {
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

// True while Idmod.ini is applied.
bool g_applyingFile = false;

// A host's call makes the folder at once while files are written, as it always has; the file's
// folder (one file for every user of the PC) is made only when a read writes into it
// (EnsureOutputFolder), and with WriteFiles=0 none appears. A name that can never be a folder is
// refused at once.
bool ApplyOutputFolder(const std::wstring& value) {
  LibraryState& state = State();
  const std::wstring folder = WithoutTrailingSeparators(value);
  if (folder.empty()) {
    UseOutputFolder(state.libraryFolder);
    return true;
  }
  if (!FolderCanBeMade(folder)) return false;
  if (!g_applyingFile && FileWritesEnabled() && !CreateFolderPath(folder)) return false;
  UseOutputFolder(folder);
  return true;
}

// The reader module and photo decoder are loaded from this folder at the first binding; once bound,
// only the folder they came from is accepted (a second host object naming it again).
bool ApplyModuleFolder(const std::wstring& value) {
  LibraryState& state = State();
  const std::wstring folder = WithoutTrailingSeparators(value);
  if (!folder.empty() && !IsFolder(folder)) return false;
  if (state.session) return folder == state.readerModuleFolder;
  state.readerModuleFolder = folder;
  return true;
}

constexpr wchar_t kModuleFolderVariable[] = L"IDMOD_MODULE_FOLDER";

// One refused entry of the options file or environment, told once the whole file has been applied
// (so that a log it names further down sees it too).
struct Refusal {
  std::string logLine;
  std::wstring subject;
};

void TellRefusals(const std::vector<Refusal>& refusals) {
  for (const Refusal& refusal : refusals) LogNote(refusal.logLine);
  if (!refusals.empty()) SetLastFailure(ReaderStatus::BadOption, 0, refusals.front().subject);
}

// Option names are ASCII; the log carries names of options and variables, never their values.
std::string Ascii(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += (c > 0 && c < 0x80) ? static_cast<char>(c) : '?';
  return out;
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
  if (SameName(name, L"ModuleFolder")) return ApplyModuleFolder(value);
  return false;
}

void ReadIniOptions() {
  LibraryState& state = State();
  if (state.iniOptionsRead) return;
  state.iniOptionsRead = true;
  // The file beside the library; on Linux the machine's own when there is none.
  std::wstring file = JoinPath(state.libraryFolder, L"Idmod.ini");
  if (!PathExists(file) && !SystemOptionsFile().empty()) file = SystemOptionsFile();
  std::vector<Refusal> refusals;
  g_applyingFile = true;
  for (const auto& [name, value] : ReadProfileSection(file, L"Options")) {
    // %LOCALAPPDATA% and the like in the file's values, so that one Idmod.ini serves every user
    // of the PC with a folder of their own.
    const ExpandedValue expanded = ExpandEnvironmentVariables(value);
    const std::wstring entry = name + L"=" + value;
    if (!expanded.complete) {
      refusals.push_back({"Idmod.ini " + Ascii(name) + " = BadOption (" + Ascii(expanded.missing) +
                              " is not set)",
                          file + L": " + entry + L" (" + expanded.missing + L" is not set)"});
    } else if (!ApplyOption(name, expanded.value)) {
      refusals.push_back({"Idmod.ini " + Ascii(name) + " = BadOption", file + L": " + entry});
    }
  }
  g_applyingFile = false;
  // The environment names the vendor's folder for one process, over the file.
  std::wstring moduleFolder;
  if (EnvironmentValue(kModuleFolderVariable, moduleFolder) &&
      !ApplyOption(L"ModuleFolder", moduleFolder)) {
    refusals.push_back({Ascii(kModuleFolderVariable) + " = BadOption",
                        std::wstring(kModuleFolderVariable) + L"=" + moduleFolder});
  }
  TellRefusals(refusals);
}

}  // namespace idmod
