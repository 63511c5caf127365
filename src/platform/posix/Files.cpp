// Files and folders on Linux: paths kept as their bytes, files of card data created 0600 and
// opened without following links (and never another user's), the temp work folder made for this
// user alone, and the log appended to without following links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/HostText.h"
#include "platform/Platform.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/PosixPaths.h"
#include "platform/posix/WorkFolder.h"

namespace idmod {

bool RemoveFileIfPresent(const std::wstring& path) {
  return unlink(NativePath(path).c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

bool IsFolder(const std::wstring& path) {
  struct stat info {};
  return stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathExists(const std::wstring& path) {
  struct stat info {};
  return lstat(NativePath(path).c_str(), &info) == 0;
}

void MakeOneFolder(const std::wstring& path) { mkdir(NativePath(path).c_str(), 0777); }

namespace {

// Without following a symbolic link, and without waiting on a FIFO that nobody reads.
constexpr int kCardFileFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Card data may go only into a plain file of this user's: a link, a device or another user's file
// planted in a shared output folder would send the card elsewhere or let its owner read it.
bool OwnPlainFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

// A cut that fails leaves the file as it was written.
void CutTo(int descriptor, off_t length) {
  while (ftruncate(descriptor, length) != 0 && errno == EINTR) {
  }
}

FileDescriptor CreateFresh(const std::string& path) {
  return FileDescriptor(open(path.c_str(), kCardFileFlags | O_CREAT | O_EXCL, 0600));
}

// The file of `path` with its bytes kept for the caller to write over (their count in
// `formerSize`), or created 0600.
FileDescriptor OpenCardFile(const std::string& path, off_t& formerSize) {
  formerSize = 0;
  FileDescriptor file(open(path.c_str(), kCardFileFlags | O_CREAT, 0600));
  struct stat info {};
  if (file) {
    if (fstat(file.get(), &info) != 0 || !OwnPlainFile(info)) return FileDescriptor();
    if (info.st_nlink == 1) {
      formerSize = info.st_size;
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

// Over the old bytes, then cut to the new length: emptying the file first made the file system
// free its blocks and find new ones for every write.
bool ReplaceFileContent(const std::wstring& path, const void* bytes, size_t count, FileSharing) {
  off_t formerSize = 0;
  FileDescriptor file = OpenCardFile(NativePath(path), formerSize);
  if (!file) return false;
  const bool written = WriteWhole(file.get(), bytes, count);
  // A failed write leaves nothing of the earlier content behind.
  const off_t length = written ? static_cast<off_t>(count) : 0;
  if (!written || formerSize > length) CutTo(file.get(), length);
  return true;
}

FileDescriptor OpenOwnFolder(const std::string& folder) {
  const size_t cut = folder.find_last_of('/');
  const std::string parentPath = cut == std::string::npos ? std::string(".")
                                 : cut == 0               ? std::string("/")
                                                          : folder.substr(0, cut);
  const std::string name = cut == std::string::npos ? folder : folder.substr(cut + 1);
  // The parent ($TMPDIR, /tmp) is the user's own setting and may itself be a link.
  FileDescriptor parent(open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent || name.empty()) return FileDescriptor();
  mkdirat(parent.get(), name.c_str(), 0700);
  FileDescriptor own(
      openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!own || fstat(own.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0) {
    return FileDescriptor();
  }
  return own;
}

FileDescriptor OpenInFolder(const FileDescriptor& folder, const std::string& name, int flags) {
  if (!folder) return FileDescriptor();
  return FileDescriptor(openat(folder.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600));
}

void SplitWorkPath(const std::wstring& path, std::string& folder, std::string& name) {
  const std::string native = NativePath(path);
  const size_t cut = native.find_last_of('/');
  folder = cut == std::string::npos ? std::string() : native.substr(0, cut);
  name = cut == std::string::npos ? native : native.substr(cut + 1);
}

bool ReplaceWorkFile(const std::wstring& path, const void* bytes, size_t count) {
  std::string folder;
  std::string name;
  SplitWorkPath(path, folder, name);
  FileDescriptor file = OpenInFolder(OpenOwnFolder(folder), name, O_WRONLY | O_CREAT);
  if (!file) return false;
  // Over the old bytes, then cut to the new length, as card files are.
  const bool written = WriteWhole(file.get(), bytes, count);
  const off_t length = written ? static_cast<off_t>(count) : 0;
  struct stat info {};
  if (!written || fstat(file.get(), &info) != 0 || info.st_size > length) CutTo(file.get(), length);
  return true;
}

std::wstring UserTempFolder() {
  const char* variable = std::getenv("TMPDIR");
  std::string temp = variable != nullptr && *variable != '\0' ? variable : "/tmp";
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  return WidePath(temp);
}

// /tmp is shared by every user: the folder is made for this user alone, and one that another user
// made (or a symbolic link put in its place) is not used, so that no one can read the decoded
// photo or steer the library's writes elsewhere.
bool MakePrivateFolder(const std::wstring& folder) {
  return static_cast<bool>(OpenOwnFolder(NativePath(folder)));
}

struct AppendFile {
  FileDescriptor descriptor;
};

void AppendFileClose::operator()(AppendFile* file) const { delete file; }

AppendFilePtr OpenAppendFile(const std::wstring& path, bool& created, size_t& size) {
  const std::string native = NativePath(path);
  // A symbolic link planted at the name is not followed: the log would land in its target.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  FileDescriptor file(open(native.c_str(), kFlags | O_CREAT | O_EXCL, 0666));
  created = static_cast<bool>(file);
  if (!file && errno == EEXIST) file.reset(open(native.c_str(), kFlags));
  size = 0;
  if (!file) return AppendFilePtr();
  struct stat info {};
  if (fstat(file.get(), &info) == 0) size = static_cast<size_t>(info.st_size);
  return AppendFilePtr(new AppendFile{std::move(file)});
}

size_t AppendToFile(AppendFile& file, const std::string& bytes) {
  return WriteWhole(file.descriptor.get(), bytes.data(), bytes.size()) ? bytes.size() : 0;
}

namespace {

FileIdentity IdentityOfDescriptor(int descriptor) {
  struct stat info {};
  FileIdentity identity;
  if (fstat(descriptor, &info) != 0) return identity;
  identity.known = true;
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.index = static_cast<uint64_t>(info.st_ino);
  return identity;
}

}  // namespace

FileIdentity IdentityOf(AppendFile& file) { return IdentityOfDescriptor(file.descriptor.get()); }

bool MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
  return rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

NamedFile EmptyFileIfSame(const std::wstring& path, const FileIdentity* identity) {
  const std::string native = NativePath(path);
  struct stat named {};
  if (lstat(native.c_str(), &named) != 0) {
    return errno == ENOENT ? NamedFile::kMissing : NamedFile::kKept;
  }
  if (identity == nullptr || !S_ISREG(named.st_mode)) return NamedFile::kKept;
  FileDescriptor file(open(native.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  const FileIdentity found = file ? IdentityOfDescriptor(file.get()) : FileIdentity{};
  const bool same =
      found.known && found.device == identity->device && found.index == identity->index;
  return same && ftruncate(file.get(), 0) == 0 ? NamedFile::kEmptied : NamedFile::kKept;
}

const char kLineEnd[] = "\n";

}  // namespace idmod
