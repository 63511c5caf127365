/*
 * Lays out a private folder holding the library, its companion modules and the sample cards, then
 * loads the library from there and opens its port. The constructor does the file work and records
 * a failure in problem_ instead of throwing, so callers check Problem() or the result of Open().
 * PutCard needs only the folder and works before Open, whereas Read needs a successful Open.
 * Helpers for paths, whole files and UTF-8 text serve the other benchmark sources too.
 */
#include "InstalledLibrary.h"

#include "CardKinds.h"
#include "SimulatedReaderSettings.h"

namespace idmod::bench {
namespace {

// Works depth first, because RemoveDirectoryW removes only empty folders. Failures are not
// reported.
void DeleteTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Following these two entries would recurse into the same folder forever or climb into its
      // parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(child);
      } else {
        // DeleteFileW refuses read-only files, so the attribute is cleared first.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    // Closed before the folder is removed, since an open search can keep the folder in use.
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

constexpr wchar_t kMarker[] = L"idmod-bench.folder";

bool IsEmptyFolder(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    const std::wstring name = found.cFileName;
    // Every folder listing can hold these two entries, so only another name makes the folder
    // non-empty.
    if (name != L"." && name != L"..") empty = false;
  } while (empty && FindNextFileW(search, &found));
  FindClose(search);
  return empty;
}

// Creates the folder and any missing folders above it.
void CreateFolders(const std::wstring& path) {
  // Starting at index 3 skips the root of a drive path: for C:\a\b the loop creates C:\a and the
  // call after it creates C:\a\b. Folders that already exist make the call fail, which does no
  // harm.
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(path.c_str(), nullptr);
}

const wchar_t* const kBuiltLibraries[] = {L"Idmod.dll", L"sdtapi_U.dll", L"sdtapi_D.dll",
                                          L"WltRS.dll"};

}  // namespace

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  // The result has no trailing backslash, so callers add their own.
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// A file that cannot be opened and an empty file both give an empty vector.
std::vector<uint8_t> ReadWholeFile(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  // Trims to what was really read, so a failed or short read leaves no zero bytes at the end.
  bytes.resize(got);
  CloseHandle(file);
  return bytes;
}

std::string Narrow(const std::wstring& text) {
  // The length includes the terminator because -1 is passed: "abc" gives 4, and the string gets 3
  // characters. A failed conversion returns 0 and so gives an empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 1 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

InstalledLibrary::InstalledLibrary(const std::wstring& folder, const std::wstring& samplesFolder) {
  wchar_t full[MAX_PATH] = {};
  // Makes the path absolute, so later file calls do not depend on the current directory and any
  // ".." parts are resolved.
  GetFullPathNameW(folder.c_str(), MAX_PATH, full, nullptr);
  folder_ = full;
  // Only a folder this host laid out before is cleared: the path comes from the command line.
  const bool exists = GetFileAttributesW(folder_.c_str()) != INVALID_FILE_ATTRIBUTES;
  // A folder that has content but no marker belongs to someone else, so it is left alone and the
  // object stays unusable with its problem set.
  if (exists && !IsEmptyFolder(folder_) &&
      GetFileAttributesW(File(kMarker).c_str()) == INVALID_FILE_ATTRIBUTES) {
    problem_ = Narrow(folder_) + " exists and was not laid out by idmod_bench";
    return;
  }
  DeleteTree(folder_);
  CreateFolders(folder_);
  // The marker is written before anything is copied, so a layout that fails halfway can still be
  // cleared by the next run.
  HANDLE marker = CreateFileW(File(kMarker).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) {
    problem_ = "cannot lay out " + Narrow(folder_);
    return;
  }
  CloseHandle(marker);
  CreateDirectoryW(File(L"cards").c_str(), nullptr);
  const std::wstring bin = ExecutableFolder();
  for (const wchar_t* library : kBuiltLibraries) {
    const std::wstring source = bin + L"\\" + library;
    if (!CopyFileW(source.c_str(), File(library).c_str(), FALSE)) {
      problem_ = "cannot copy " + Narrow(source);
      return;
    }
  }
  for (const CardKindCase& kind : CardKinds()) {
    const std::wstring name = std::wstring(kind.sample) + L".card";
    const std::wstring source = samplesFolder + L"\\" + name;
    if (!CopyFileW(source.c_str(), File(L"cards\\" + name).c_str(), FALSE)) {
      problem_ = "cannot copy the sample card " + Narrow(source);
      return;
    }
  }
  // Gives the reader a card from the start, the first kind in the list, before the library is
  // loaded.
  PutCard(CardKinds()[0].sample);
}

// The port is closed while the library is still loaded, since the function that closes it lives
// there.
InstalledLibrary::~InstalledLibrary() {
  if (portOpen_) Export<NoArgumentFn>("RDK_CloseComm")();
  if (module_ != nullptr) FreeLibrary(module_);
}

bool InstalledLibrary::Open() {
  if (!problem_.empty()) return false;
  module_ = LoadLibraryW(File(L"Idmod.dll").c_str());
  if (module_ == nullptr) {
    problem_ = "cannot load " + Narrow(File(L"Idmod.dll"));
    return false;
  }
  // Kept because Read calls it without a check; calling Read before Open has succeeded would go
  // through a null pointer.
  read_ = Export<ReadContentFn>("RDK_Read_Content");
  const auto initComm = Export<PortFn>("RDK_InitComm");
  // If this fails the module stays loaded for the destructor to free, while portOpen_ stays false
  // so that no close is sent.
  if (read_ == nullptr || initComm == nullptr || initComm(1001) != 1) {
    problem_ = "RDK_InitComm(1001) did not open the simulated reader";
    return false;
  }
  portOpen_ = true;
  return true;
}

FARPROC InstalledLibrary::RawExport(const char* name) const {
  return module_ != nullptr ? GetProcAddress(module_, name) : nullptr;
}

void InstalledLibrary::PutCard(const wchar_t* sample) {
  const std::wstring settings = sim::SettingsFilePath(folder_);
  // The card path is written relative to the installed folder, not as an absolute path.
  const std::wstring card = L"cards\\" + std::wstring(sample) + L".card";
  sim::WriteSimulatedReaderSetting(settings, sim::kCardSection, sim::kCardFileKey, card.c_str());
  sim::WriteSimulatedReaderSetting(settings, sim::kCardSection, sim::kCardPresentKey, L"1");
}

}  // namespace idmod::bench
