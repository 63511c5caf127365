#include "platform/posix/ProfileFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/text/ProfileText.h"

namespace idmod {
namespace {

std::string FileText(const FileDescriptor& file) {
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while (file && (got = read(file.get(), buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  std::string marked;
  return ProfileTextFromMarkedBytes(text, marked) ? marked : text;
}

std::string FileText(const std::string& path) {
  return FileText(FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

}  // namespace

ProfileEntries ReadProfileEntries(const std::string& path, const std::string& section) {
  return ProfileSection(FileText(path), section);
}

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback) {
  std::string value;
  return ProfileValue(FileText(path), section, key, value) ? value : fallback;
}

bool WriteProfileString(const std::string& path, const std::string& section, const char* key,
                        const char* value) {
  const std::string text = ProfileTextWithEntry(FileText(path), section, key, value);
  FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  return file && WriteWhole(file.get(), text.data(), text.size());
}

bool WriteProfileString(const FileDescriptor& folder, const std::string& fileName,
                        const std::string& section, const char* key, const char* value) {
  if (!folder) return false;
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW;
  const std::string text = ProfileTextWithEntry(
      FileText(FileDescriptor(openat(folder.get(), fileName.c_str(), O_RDONLY | kFlags))), section,
      key, value);
  FileDescriptor file(
      openat(folder.get(), fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kFlags, 0600));
  return file && WriteWhole(file.get(), text.data(), text.size());
}

}  // namespace idmod
