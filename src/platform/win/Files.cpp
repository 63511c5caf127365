// Files and folders with Win32.
#include <windows.h>

#include "platform/Platform.h"
#include "platform/win/FileHandle.h"

namespace idmod {
namespace {

// The file at `path` opened for writing over its bytes (their count in `formerSize`), or created.
FileHandle OpenForOverwrite(const std::wstring& path, DWORD share, ULONGLONG& formerSize) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  formerSize = 0;
  LARGE_INTEGER size;
  // A size that cannot be learnt is taken as longer than anything written, so the file is cut.
  if (file && GetLastError() == ERROR_ALREADY_EXISTS) {
    formerSize = GetFileSizeEx(file.get(), &size) ? static_cast<ULONGLONG>(size.QuadPart) : ~0ull;
  }
  return file;
}

// Over the old bytes, then cut to the new length: the same bytes on disk as emptying the file
// first, without the file system freeing its blocks and finding new ones for every write (and
// without the cut when the old bytes were no more). A failed write leaves nothing of the earlier
// content behind.
void WriteOver(const FileHandle& file, ULONGLONG formerSize, const void* bytes, size_t count) {
  DWORD written = 0;
  const bool whole = count == 0 || (WriteFile(file.get(), bytes, static_cast<DWORD>(count),
                                              &written, nullptr) &&
                                    written == count);
  if (!whole) SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
  if (!whole || formerSize > count) SetEndOfFile(file.get());
}

// Others may read the log, or move it away, while the host runs.
constexpr DWORD kLogShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A reparse point (a symbolic link or junction planted at the name) is opened as itself and
// refused rather than followed: the log would land in its target.
bool PlainFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

bool RemoveFileIfPresent(const std::wstring& path) {
  return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
         GetLastError() == ERROR_PATH_NOT_FOUND;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeOneFolder(const std::wstring& path) { CreateDirectoryW(path.c_str(), nullptr); }

bool ReplaceFileContent(const std::wstring& path, const void* bytes, size_t count,
                        FileSharing sharing) {
  const DWORD share = sharing == FileSharing::kReadWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
  ULONGLONG formerSize = 0;
  FileHandle file = OpenForOverwrite(path, share, formerSize);
  if (!file) {
    DeleteFileW(path.c_str());
    file = OpenForOverwrite(path, share, formerSize);
  }
  if (!file) return false;
  WriteOver(file, formerSize, bytes, count);
  return true;
}

bool ReplaceWorkFile(const std::wstring& path, const void* bytes, size_t count) {
  ULONGLONG formerSize = 0;
  FileHandle file = OpenForOverwrite(path, 0, formerSize);
  if (!file) return false;
  WriteOver(file, formerSize, bytes, count);
  return true;
}

std::wstring UserTempFolder() {
  wchar_t temp[260] = {};
  const DWORD length = GetTempPathW(259, temp);
  // A temporary folder that cannot be named (or does not fit) leaves the work folder relative to
  // the current folder rather than at the drive's root.
  return (length == 0 || length > 259) ? std::wstring() : std::wstring(temp, length);
}

bool MakePrivateFolder(const std::wstring& folder) {
  CreateDirectoryW(folder.c_str(), nullptr);
  return true;
}

struct AppendFile {
  FileHandle handle;
};

void AppendFileClose::operator()(AppendFile* file) const { delete file; }

AppendFilePtr OpenAppendFile(const std::wstring& path, bool& created, size_t& size) {
  FileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kLogShare,
                              nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  created = file && GetLastError() != ERROR_ALREADY_EXISTS;
  size = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (!file || !PlainFile(file.get(), info)) return AppendFilePtr();
  LARGE_INTEGER length;
  if (GetFileSizeEx(file.get(), &length)) size = static_cast<size_t>(length.QuadPart);
  return AppendFilePtr(new AppendFile{std::move(file)});
}

size_t AppendToFile(AppendFile& file, const std::string& bytes) {
  DWORD written = 0;
  if (!WriteFile(file.handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                 nullptr)) {
    return 0;
  }
  return written;
}

FileIdentity IdentityOf(AppendFile& file) {
  BY_HANDLE_FILE_INFORMATION info;
  FileIdentity identity;
  if (!PlainFile(file.handle.get(), info)) return identity;
  identity.known = true;
  identity.device = info.dwVolumeSerialNumber;
  identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return identity;
}

bool MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

NamedFile EmptyFileIfSame(const std::wstring& path, const FileIdentity* identity) {
  FileHandle named(CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, kLogShare,
                               nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!named)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? NamedFile::kMissing : NamedFile::kKept;
  if (identity == nullptr) return NamedFile::kKept;
  AppendFile now{std::move(named)};
  const FileIdentity found = IdentityOf(now);
  const bool same =
      found.known && found.device == identity->device && found.index == identity->index;
  return same && SetEndOfFile(now.handle.get()) ? NamedFile::kEmptied : NamedFile::kKept;
}

const char kLineEnd[] = "\r\n";

}  // namespace idmod
