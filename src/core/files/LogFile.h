// The call log's file: lines appended with a UTC time stamp, kept under a size by moving the full
// file aside as PATH.1.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Platform.h"

namespace idmod {

class LogFile {
 public:
  // Opens `path` for appending (created if missing, never through a link); IsOpen() says whether
  // it could be.
  LogFile(std::wstring path, size_t limit);
  bool IsOpen() const { return static_cast<bool>(file_); }
  // Appends "<time> <thread> <line>" and the platform's line end (CR LF on Windows); a line that
  // would take the file past the limit first moves the file to PATH.1 (replacing an older one) and
  // starts a new one.
  void Append(const std::string& line);

 private:
  void Open();

  std::wstring path_;
  size_t limit_;
  size_t size_ = 0;
  // Whether this log made its file: a file it did not make (another's, or one planted at the
  // name) is never emptied.
  bool created_ = false;
  AppendFilePtr file_;
};

}  // namespace idmod
