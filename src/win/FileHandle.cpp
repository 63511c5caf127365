#include "win/FileHandle.h"

namespace idmod {
namespace {

FileHandle Create(const std::wstring& path, DWORD share) {
  return FileHandle(CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

FileHandle OpenForOverwrite(const std::wstring& path, DWORD share) {
  FileHandle file = Create(path, share);
  if (file) return file;
  DeleteFileW(path.c_str());
  return Create(path, share);
}

}  // namespace idmod
