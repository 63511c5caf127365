#include "platform/posix/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/PosixPaths.h"
#include "core/shell/OutputFiles.h"

namespace idmod {
namespace {

// Without following a symbolic link, and without waiting on a FIFO that nobody reads.
constexpr int kCardFileFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Card data may go only into a plain file of this user's: a link, a device or another user's file
// planted in a shared output folder would send the card elsewhere or let its owner read it.
bool OwnPlainFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

FileDescriptor CreateFresh(const std::string& path) {
  return FileDescriptor(open(path.c_str(), kCardFileFlags | O_CREAT | O_EXCL, 0600));
}

// The file of `path` emptied for the new content, or created 0600. With `formerSize` the file
// keeps its bytes and their count is given there, for the caller to write over.
FileDescriptor OpenCardFile(const std::string& path, off_t* formerSize = nullptr) {
  if (formerSize != nullptr) *formerSize = 0;
  FileDescriptor file(open(path.c_str(), kCardFileFlags | O_CREAT, 0600));
  struct stat info {};
  if (file) {
    if (fstat(file.get(), &info) != 0 || !OwnPlainFile(info)) return FileDescriptor();
    if (info.st_nlink == 1) {
      if (formerSize != nullptr) {
        *formerSize = info.st_size;
      } else if (ftruncate(file.get(), 0) != 0) {
        return FileDescriptor();
      }
      // A file of an earlier version (or of the host) that others could read is made private.
      if ((info.st_mode & 077) != 0) fchmod(file.get(), info.st_mode & 0700);
      return file;
    }
    // The file has other names too: they keep the earlier content, this name gets a new file.
    file = FileDescriptor();
  } else if (lstat(path.c_str(), &info) == 0 && !OwnPlainFile(info)) {
    return FileDescriptor();
  }
  // An unwritable file of ours, or one with other names: replaced, so that it never keeps an
  // earlier read's content.
  unlink(path.c_str());
  return CreateFresh(path);
}

}  // namespace

bool WriteFileOver(const std::wstring& path, const void* bytes, size_t count) {
  if (!FileWritesEnabled()) return false;
  off_t formerSize = 0;
  FileDescriptor file = OpenCardFile(NativePath(path), &formerSize);
  if (!file) {
    NoteFileFailure(path);
    return false;
  }
  NoteFileWritten(path);
  // Writing over the old bytes keeps the file's blocks: emptying it first made the file system
  // free them and find new ones for every write.
  const bool written = WriteWhole(file.get(), bytes, count);
  // A failed write leaves nothing of the earlier content behind.
  const off_t length = written ? static_cast<off_t>(count) : 0;
  if (!written || formerSize > length) return ftruncate(file.get(), length) == 0 && written;
  return true;
}

FileDescriptor OpenForOverwrite(const std::wstring& path) {
  if (!FileWritesEnabled()) return FileDescriptor();
  FileDescriptor file = OpenCardFile(NativePath(path));
  if (file) {
    NoteFileWritten(path);
  } else {
    NoteFileFailure(path);
  }
  return file;
}

}  // namespace idmod
