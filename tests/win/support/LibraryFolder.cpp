#include "LibraryFolder.h"

#include <stdexcept>

#include "CardFixtureFile.h"
#include "SimulatedReaderSettings.h"

namespace idmod::test {
namespace {

// The result of CreateDirectoryW is ignored because the folder normally exists after the first
// call.
std::wstring ScratchRoot() {
  std::wstring root = BuildBinFolder() + L"\\..\\test-scratch";
  CreateDirectoryW(root.c_str(), nullptr);
  return root;
}

// The length returned for a -1 input includes the terminating null: "abc" gives n = 4 and a string
// of 3 characters. The second conversion puts its null on the string's own terminator.
std::string Narrow(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

void CopyInto(const std::wstring& builtName, const std::wstring& destination) {
  std::wstring source = BuildBinFolder() + L"\\" + builtName;
  if (!CopyFileW(source.c_str(), destination.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy " + Narrow(source));
  }
}

}  // namespace

std::wstring ScratchFolder() {
  std::wstring root = ScratchRoot();
  // Called with no buffer, GetFullPathNameW returns the length it needs. The second call then
  // resolves the ".." left in by ScratchRoot, so the paths built on this one are plain absolute
  // paths.
  std::vector<wchar_t> full(GetFullPathNameW(root.c_str(), 0, nullptr, nullptr) + 1);
  GetFullPathNameW(root.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  return full.data();
}

std::wstring BuildBinFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file that cannot be opened gives an empty vector, just as an empty file does; Calls relies on
// this when no trace has been written yet. Sharing for writing lets the read succeed while another
// handle is writing the file.
std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  DWORD size = GetFileSize(file, nullptr);
  bytes.resize(size);
  DWORD got = 0;
  if (size) ReadFile(file, bytes.data(), size, &got, nullptr);
  // Drops the tail that ReadFile did not fill, which is the whole buffer if the read failed.
  bytes.resize(got);
  CloseHandle(file);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + Narrow(path));
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Works depth first, since RemoveDirectoryW takes only an empty folder. A missing path is
// harmless, and individual failures are not reported.
void DeleteTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(child);
      } else {
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

std::wstring SampleCardPath(const std::wstring& name) {
  // The empty wide literal in front joins with the macro's string literal and makes the whole path
  // wide.
  return std::wstring(L"" IDMOD_SAMPLE_CARDS) + L"\\" + name + L".card";
}

const SampleCard kSampleCards[8] = {
    {L"resident", L"front.bmp", L"back.bmp"},
    {L"resident-nofp", L"front.bmp", L"back.bmp"},
    {L"resident-longterm", L"front.bmp", L"back.bmp"},
    {L"foreign-old", L"ForeignerFront.bmp", L"Foreignerback.bmp"},
    {L"foreign-new", L"NewForeignerFront.bmp", L"NewForeignerback.bmp"},
    {L"permit-hk", L"front.bmp", L"back.bmp"},
    {L"permit-macao", L"front.bmp", L"back.bmp"},
    {L"permit-taiwan", L"front.bmp", L"back.bmp"},
};

// The reference points into the static table, so it stays valid after the call. An unknown name
// throws instead of giving a default.
const SampleCard& SampleCardNamed(const std::wstring& card) {
  for (const SampleCard& sample : kSampleCards) {
    if (card == sample.card) return sample;
  }
  throw std::runtime_error("no sample card " + Narrow(card));
}

// Fills the record with UTF-16 little-endian spaces, the byte pair 20 00 repeated 128 times.
// Offset 248 is even, so the kind byte replaces the low half of character 124 and its high half
// stays 0.
std::vector<uint8_t> MinimalCardFixture(char kindByte) {
  sim::CardFixture card;
  card.text.assign(256, 0);
  for (int i = 0; i < 256; i += 2) card.text[i] = ' ';
  card.text[248] = static_cast<uint8_t>(kindByte);
  return sim::SerializeCardFixture(card);
}

LibraryFolder::LibraryFolder(const FolderSetup& setup) {
  static int counter = 0;
  std::wstring name = setup.name;
  if (name.empty()) {
    // The process ID keeps test processes running side by side apart, and the counter separates
    // the folders within one process.
    name = L"lib-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
  }
  path_ = ScratchFolder() + L"\\" + name;
  // Leftovers from an earlier run under the same name would otherwise mix with the new files, old
  // trace lines included.
  DeleteTree(path_);
  // A name may hold several levels of folders.
  for (size_t cut = path_.find(L'\\', ScratchFolder().size() + 1); cut != std::wstring::npos;
       cut = path_.find(L'\\', cut + 1)) {
    // For the name a\b\c this creates a and then a\b; the call after the loop creates the last
    // level.
    CreateDirectoryW(path_.substr(0, cut).c_str(), nullptr);
  }
  CreateDirectoryW(path_.c_str(), nullptr);
  CopyInto(L"Idmod.dll", File(L"Idmod.dll"));
  if (!setup.usbLibrary.empty()) CopyInto(setup.usbLibrary, File(L"sdtapi_U.dll"));
  if (!setup.serialLibrary.empty()) CopyInto(setup.serialLibrary, File(L"sdtapi_D.dll"));
  if (!setup.photoLibrary.empty()) CopyInto(setup.photoLibrary, File(L"WltRS.dll"));
  // This must be the same name that Calls and ClearCalls use.
  SetSetting(sim::kTraceSection, sim::kTraceFileKey, L"calls.trace");
  PutCard(MinimalCardFixture());
}

LibraryFolder::~LibraryFolder() {
  // Windows does not delete the file of a loaded DLL, so the unload has to come first.
  Unload();
  DeleteTree(path_);
}

void LibraryFolder::Load(const std::wstring& viaPath) {
  // A second Load keeps the module already loaded, even if viaPath differs; call Unload first to
  // switch.
  if (module_) return;
  std::wstring path = viaPath.empty() ? File(L"Idmod.dll") : viaPath;
  module_ = LoadLibraryW(path.c_str());
  if (!module_) throw std::runtime_error("cannot load " + Narrow(path));
}

void LibraryFolder::Unload() {
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

int LibraryFolder::Call(const char* name) const {
  // The cast must match the export's real signature, because under 32-bit __stdcall the callee
  // removes its arguments from the stack.
  auto fn = Export<int(__stdcall*)()>(name);
  if (!fn) throw std::runtime_error(std::string("no export ") + name);
  return fn();
}

int LibraryFolder::Call(const char* name, int argument) const {
  auto fn = Export<int(__stdcall*)(int)>(name);
  if (!fn) throw std::runtime_error(std::string("no export ") + name);
  return fn(argument);
}

std::wstring LibraryFolder::SettingsFile() const { return sim::SettingsFilePath(path_); }

void LibraryFolder::SetSetting(const wchar_t* section, const wchar_t* key,
                               const std::wstring& value) {
  sim::WriteSimulatedReaderSetting(SettingsFile(), section, key, value.c_str());
}

void LibraryFolder::RemoveSetting(const wchar_t* section, const wchar_t* key) {
  sim::WriteSimulatedReaderSetting(SettingsFile(), section, key, nullptr);
}

void LibraryFolder::ForceResult(const char* entry, int result) {
  std::wstring key(entry, entry + strlen(entry));
  SetSetting(sim::kResultsSection, key.c_str(), std::to_wstring(result));
}

// Also marks the card as present again, so it undoes RemoveCard too.
void LibraryFolder::ClearForcedResults() {
  sim::WriteSimulatedReaderSetting(SettingsFile(), sim::kResultsSection, nullptr, nullptr);
  SetSetting(sim::kCardSection, sim::kCardPresentKey, L"1");
}

void LibraryFolder::PutCard(const std::vector<uint8_t>& fixtureBytes) {
  static int serial = 0;
  // A new file name each time, so the module sees the change at once.
  std::wstring name = L"card-" + std::to_wstring(++serial) + L".card";
  // The file is complete before the settings name it, so they never point to a card not yet
  // written. Earlier card files stay until the folder is deleted.
  WriteFileBytes(File(name), fixtureBytes);
  SetSetting(sim::kCardSection, sim::kCardFileKey, name);
  SetSetting(sim::kCardSection, sim::kCardPresentKey, L"1");
}

void LibraryFolder::PutCardFile(const std::wstring& fixturePath) {
  PutCard(ReadFileBytes(fixturePath));
}

// Only the presence flag changes. The card file setting remains, so setting the flag back to 1
// brings the same card back.
void LibraryFolder::RemoveCard() { SetSetting(sim::kCardSection, sim::kCardPresentKey, L"0"); }

// Parses the trace afresh on each call. A line holds the module name, the entry and then its
// arguments, separated by tabs.
std::vector<ModuleCall> LibraryFolder::Calls() const {
  std::vector<ModuleCall> calls;
  std::vector<uint8_t> bytes = ReadFileBytes(File(L"calls.trace"));
  std::string text(bytes.begin(), bytes.end());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline still counts.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
      size_t tab = line.find('\t', start);
      // Empty fields are kept so that arguments hold their positions: after the entry, two tabs
      // and then x give the arguments "" and "x".
      parts.push_back(
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // Blank lines and lines without an entry are dropped.
    if (parts.size() < 2) continue;
    ModuleCall call{parts[0], parts[1], {}};
    call.args.assign(parts.begin() + 2, parts.end());
    calls.push_back(call);
  }
  return calls;
}

// Matches the entry name exactly, whichever module received the call, and keeps the order of the
// trace.
std::vector<ModuleCall> LibraryFolder::CallsTo(const std::string& entry) const {
  std::vector<ModuleCall> matching;
  for (const ModuleCall& call : Calls()) {
    if (call.entry == entry) matching.push_back(call);
  }
  return matching;
}

void LibraryFolder::ClearCalls() { DeleteFileW(File(L"calls.trace").c_str()); }

}  // namespace idmod::test
