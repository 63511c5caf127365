#include "core/files/OutputFiles.h"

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

}  // namespace idmod
