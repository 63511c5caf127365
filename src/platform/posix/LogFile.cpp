#include "core/shell/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/posix/PosixPaths.h"
#include "core/shell/Threads.h"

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
  const std::string native = NativePath(path_);
  // A symbolic link planted at the name is not followed: the log would land in its target.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  file_ = FileDescriptor(open(native.c_str(), kFlags | O_CREAT | O_EXCL, 0666));
  created_ = static_cast<bool>(file_);
  if (!file_ && errno == EEXIST) file_ = FileDescriptor(open(native.c_str(), kFlags));
  size_ = 0;
  struct stat info {};
  if (file_ && fstat(file_.get(), &info) == 0) size_ = static_cast<size_t>(info.st_size);
}

// Whether the name still holds the file this log has open.
bool LogFile::NameHoldsOpenFile() const {
  struct stat open {};
  struct stat named {};
  return file_ && fstat(file_.get(), &open) == 0 && lstat(NativePath(path_).c_str(), &named) == 0 &&
         S_ISREG(named.st_mode) && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void LogFile::Append(const std::string& line) {
  const std::string text =
      TimeStamp() + " " + std::to_string(CurrentThreadId()) + " " + line + "\n";
  if (size_ > 0 && size_ + text.size() > limit_) {
    const std::string native = NativePath(path_);
    if (rename(native.c_str(), (native + ".1").c_str()) == 0) {
      Open();
    } else if (created_ && NameHoldsOpenFile() && ftruncate(file_.get(), 0) == 0) {
      // PATH.1 cannot be replaced: the log starts again rather than grow past the limit, but
      // only in the file it made itself.
      size_ = 0;
    } else {
      file_ = FileDescriptor();
      // Moved away by someone else: a new file. Any other file at the name may not be emptied,
      // and the limit holds: the log stops.
      struct stat named {};
      if (lstat(native.c_str(), &named) != 0 && errno == ENOENT) Open();
    }
  }
  if (!file_) return;
  if (WriteWhole(file_.get(), text.data(), text.size())) size_ += text.size();
}

}  // namespace idmod
