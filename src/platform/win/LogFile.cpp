#include "core/shell/LogFile.h"

#include <cstdio>
#include <utility>

namespace idmod {
namespace {

std::string TimeStamp() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

// Others may read the log, or move it away, while the host runs.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A reparse point (a symbolic link or junction planted at the name) is opened as itself and
// refused rather than followed: the log would land in its target.
bool PlainFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

LogFile::LogFile(std::wstring path, size_t limit) : path_(std::move(path)), limit_(limit) {
  Open();
}

void LogFile::Open() {
  file_ = FileHandle(CreateFileW(path_.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kShare,
                                 nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  created_ = file_ && GetLastError() != ERROR_ALREADY_EXISTS;
  BY_HANDLE_FILE_INFORMATION info;
  if (file_ && !PlainFile(file_.get(), info)) file_ = FileHandle();
  size_ = 0;
  LARGE_INTEGER size;
  if (file_ && GetFileSizeEx(file_.get(), &size)) size_ = static_cast<size_t>(size.QuadPart);
}

void LogFile::Append(const std::string& line) {
  const std::string text =
      TimeStamp() + " " + std::to_string(GetCurrentThreadId()) + " " + line + "\r\n";
  if (size_ > 0 && size_ + text.size() > limit_) {
    BY_HANDLE_FILE_INFORMATION open;
    const bool known = file_ && PlainFile(file_.get(), open);
    file_ = FileHandle();
    if (MoveFileExW(path_.c_str(), (path_ + L".1").c_str(), MOVEFILE_REPLACE_EXISTING)) {
      Open();
    } else {
      // PATH.1 held open elsewhere: the log starts again rather than grow past the limit, but only
      // in the file it made itself, never in one found or put at the name.
      FileHandle named(CreateFileW(path_.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShare,
                                   nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      const bool missing = !named && GetLastError() == ERROR_FILE_NOT_FOUND;
      BY_HANDLE_FILE_INFORMATION now;
      const bool emptied = created_ && known && named && PlainFile(named.get(), now) &&
                           SameFile(now, open) && SetEndOfFile(named.get());
      named = FileHandle();
      if (emptied) {
        Open();
        created_ = true;
      } else if (missing) {
        Open();
      }
    }
  }
  if (!file_) return;
  DWORD written = 0;
  if (WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    size_ += written;
  }
}

}  // namespace idmod
