/*
 * Appends timestamped lines to a log file and keeps one earlier file beside it, its path with .1
 * added. Append checks the size Open took from the file against the limit, and moves the file
 * aside when a line would pass it.
 */
#include "shell/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <utility>

#include "posix/PosixPaths.h"
#include "shell/Threads.h"

namespace idmod {
namespace {

std::string TimeStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<long>(now.tv_nsec / 1000000) % 1000);
  return text;
}

}  // namespace

LogFile::LogFile(std::wstring path, size_t limit) : path_(std::move(path)), limit_(limit) {
  Open();
}

void LogFile::Open() {
  file_ = FileDescriptor(
      open(NativePath(path_).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  // Text already in the file counts toward the limit.
  size_ = 0;
  struct stat info {};
  if (file_ && fstat(file_.get(), &info) == 0) size_ = static_cast<size_t>(info.st_size);
}

void LogFile::Append(const std::string& line) {
  const std::string text =
      TimeStamp() + " " + std::to_string(CurrentThreadId()) + " " + line + "\n";
  // With a limit of 1000 and 980 bytes held, a 20-byte line still fits, but a 21-byte line rotates
  // first. An empty file takes a line of any length.
  if (size_ > 0 && size_ + text.size() > limit_) {
    file_ = FileDescriptor();
    const std::string native = NativePath(path_);
    if (rename(native.c_str(), (native + ".1").c_str()) != 0) {
      // PATH.1 cannot be replaced: start the log again rather than grow past the limit.
      truncate(native.c_str(), 0);
    }
    Open();
  }
  if (!file_) return;
  if (WriteWhole(file_.get(), text.data(), text.size())) size_ += text.size();
}

}  // namespace idmod
