/*
 * Appends time-stamped lines to a log and starts a new file when the limit would be passed. The
 * size is asked for when the file is opened and then counted up from this object's own writes, so
 * text that others append meanwhile is not included.
 */
#include "shell/LogFile.h"

#include <cstdio>
#include <utility>

namespace idmod {
namespace {

std::string TimeStamp() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  char text[32];
  // With a four-digit year this makes 24 characters and a terminator, which fits the buffer. The Z
  // marks UTC, as GetSystemTime delivers it.
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

}  // namespace

LogFile::LogFile(std::wstring path, size_t limit) : path_(std::move(path)), limit_(limit) {
  Open();
}

void LogFile::Open() {
  // Others may read the log, or move it away, while the host runs.
  file_ = FileHandle(CreateFileW(path_.c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Reset first, so the count is 0 when the open or the size query fails.
  size_ = 0;
  LARGE_INTEGER size;
  if (file_ && GetFileSizeEx(file_.get(), &size)) size_ = static_cast<size_t>(size.QuadPart);
}

void LogFile::Append(const std::string& line) {
  const std::string text =
      TimeStamp() + " " + std::to_string(GetCurrentThreadId()) + " " + line + "\r\n";
  // With a limit of 100 and 80 bytes present, a text of 20 still fits and one of 21 moves the
  // file. An empty file takes even a line longer than the limit, since moving it would gain
  // nothing.
  if (size_ > 0 && size_ + text.size() > limit_) {
    file_ = FileHandle();
    if (!MoveFileExW(path_.c_str(), (path_ + L".1").c_str(), MOVEFILE_REPLACE_EXISTING)) {
      // PATH.1 held open elsewhere: start the log again rather than grow past the limit.
      FileHandle(CreateFileW(path_.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    Open();
  }
  if (!file_) return;
  DWORD written = 0;
  if (WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    size_ += written;
  }
}

}  // namespace idmod
