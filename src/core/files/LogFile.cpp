#include "core/files/LogFile.h"

#include <cstdio>
#include <utility>

namespace idmod {
namespace {

std::string TimeStamp() {
  const UtcTime now = CurrentUtcTime();
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", now.year, now.month,
                now.day, now.hour, now.minute, now.second, now.millisecond % 1000);
  return text;
}

}  // namespace

LogFile::LogFile(std::wstring path, size_t limit) : path_(std::move(path)), limit_(limit) {
  Open();
}

void LogFile::Open() {
  size_ = 0;
  file_ = OpenAppendFile(path_, created_, size_);
}

void LogFile::Append(const std::string& line) {
  const std::string text =
      TimeStamp() + " " + std::to_string(CurrentThreadId()) + " " + line + kLineEnd;
  if (size_ > 0 && size_ + text.size() > limit_) {
    const FileIdentity open = file_ ? IdentityOf(*file_) : FileIdentity{};
    file_.reset();
    if (MoveFileReplacing(path_, path_ + L".1")) {
      Open();
    } else {
      // PATH.1 cannot be replaced (held open, or a folder at the name): the log starts again
      // rather than grow past the limit, but only in the file it made itself, never in one found
      // or put at the name. Moved away by someone else: a new file. Any other file at the name
      // may not be emptied, and the limit holds: the log stops.
      const NamedFile named = EmptyFileIfSame(path_, created_ && open.known ? &open : nullptr);
      if (named == NamedFile::kEmptied) {
        Open();
        created_ = true;
      } else if (named == NamedFile::kMissing) {
        Open();
      }
    }
  }
  if (!file_) return;
  size_ += AppendToFile(*file_, text);
}

}  // namespace idmod
