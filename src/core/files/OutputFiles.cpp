// What becomes of the library's file writes: the bookkeeping of what was written and what failed,
// and the writes of reads themselves (block files and the text export beside the library or in
// the output folder, the library's own work files in the temp work folder). Whether a write is made
// and what is noted of it is decided here; the platform opens and writes by its own safety rules.
#include "core/files/OutputFiles.h"

#include <vector>

#include "core/kinds/TextExport.h"
#include "platform/HostText.h"
#include "platform/Platform.h"

namespace idmod {
namespace {

// Process-wide, touched only under the export lock.
bool g_writesEnabled = true;
std::set<std::wstring>* g_written = nullptr;
std::vector<std::wstring>* g_failures = nullptr;

std::set<std::wstring>& Written() {
  if (g_written == nullptr) g_written = new std::set<std::wstring>;
  return *g_written;
}

std::vector<std::wstring>& Failures() {
  if (g_failures == nullptr) g_failures = new std::vector<std::wstring>;
  return *g_failures;
}

}  // namespace

void SetFileWritesEnabled(bool enabled) { g_writesEnabled = enabled; }
bool FileWritesEnabled() { return g_writesEnabled; }

const std::set<std::wstring>& WrittenFiles() { return Written(); }
void NoteFileWritten(const std::wstring& path) { Written().insert(path); }

void ForgetWrittenFile(const std::wstring& path) { Written().erase(path); }

bool DeleteWrittenFiles(std::wstring* firstLeft) {
  bool allGone = true;
  std::set<std::wstring>& written = Written();
  for (auto it = written.begin(); it != written.end();) {
    if (RemoveFileIfPresent(*it)) {
      it = written.erase(it);
    } else {
      if (allGone && firstLeft != nullptr) *firstLeft = *it;
      allGone = false;
      ++it;
    }
  }
  return allGone;
}

const std::vector<std::wstring>& FileFailures() { return Failures(); }
void NoteFileFailure(const std::wstring& path) { Failures().push_back(path); }
void ForgetFileFailures() { Failures().clear(); }

void ResetOutputFiles() {
  g_writesEnabled = true;
  delete g_written;
  g_written = nullptr;
  delete g_failures;
  g_failures = nullptr;
}

bool CreateFolderPath(const std::wstring& folder) {
  if (folder.empty()) return false;
  if (IsFolder(folder)) return true;
  const size_t cut = folder.find_last_of(L"\\/");
  if (cut != std::wstring::npos && cut > 0) CreateFolderPath(folder.substr(0, cut));
  MakeOneFolder(folder);
  return IsFolder(folder);
}

bool FolderCanBeMade(const std::wstring& folder) {
  if (folder.empty()) return false;
  if (PathExists(folder)) return IsFolder(folder);
  const size_t cut = folder.find_last_of(L"\\/");
  // A relative name with no parent is made in the current folder.
  if (cut == std::wstring::npos) return true;
  if (cut == 0) return true;
  return FolderCanBeMade(folder.substr(0, cut));
}

namespace {

// An unwritable file never keeps an earlier read's content (the platform replaces it); with writes
// off nothing is opened or deleted.
void WriteOutputFile(const std::wstring& path, const void* bytes, size_t count,
                     FileSharing sharing) {
  if (!FileWritesEnabled()) return;
  if (ReplaceFileContent(path, bytes, count, sharing)) {
    NoteFileWritten(path);
  } else {
    NoteFileFailure(path);
  }
}

}  // namespace

void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  // Our own copy: the caller's block may be a host buffer that changes.
  const std::vector<uint8_t> copy(bytes, bytes + count);
  WriteOutputFile(path, copy.data(), copy.size(), FileSharing::kNone);
}

void WriteOwnBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  WriteOutputFile(path, bytes, count, FileSharing::kNone);
}

void WriteWorkFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  if (ReplaceWorkFile(path, bytes, count)) NoteFileWritten(path);
}

// The lines end in CR LF on every build, so that the same card gives the same file everywhere.
void WriteTextExport(const CardRecord& record, CardKind kind, const std::wstring& path) {
  std::string bytes;
  for (const std::u16string& line : TextExportLines(record, kind)) bytes += ToAnsi(line) + "\r\n";
  WriteOutputFile(path, bytes.data(), bytes.size(), FileSharing::kReadWrite);
}

std::wstring GetTempWorkFolder() {
  std::wstring folder = UserTempFolder();
  if (!folder.empty() && folder.back() != kPathSeparator) folder += kPathSeparator;
  folder += L"vuzevadiriv";
  if (!MakePrivateFolder(folder)) return std::wstring();
  return folder + kPathSeparator;
}

}  // namespace idmod
