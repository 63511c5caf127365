#include "platform/posix/ProfileFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace idmod {
namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::vector<std::string> Lines(const FileDescriptor& file) {
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while (file && (got = read(file.get(), buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The section's name when `line` opens one.
bool SectionLine(const std::string& line, std::string& name) {
  const std::string trimmed = Trimmed(line);
  if (trimmed.size() < 2 || trimmed.front() != '[') return false;
  const size_t close = trimmed.find(']');
  if (close == std::string::npos) return false;
  name = Trimmed(trimmed.substr(1, close - 1));
  return true;
}

bool EntryLine(const std::string& line, std::string& key, std::string& value) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  key = Trimmed(line.substr(0, equals));
  value = Trimmed(line.substr(equals + 1));
  return true;
}

}  // namespace

ProfileEntries ReadProfileEntries(const std::string& path, const std::string& section) {
  ProfileEntries entries;
  bool inside = false;
  bool seen = false;
  for (const std::string& line : Lines(FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)))) {
    std::string name;
    if (SectionLine(line, name)) {
      if (inside) break;
      inside = !seen && SameName(name, section);
      seen = seen || inside;
      continue;
    }
    std::string key;
    std::string value;
    if (inside && EntryLine(line, key, value)) entries.emplace_back(key, value);
  }
  return entries;
}

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback) {
  for (const auto& [name, value] : ReadProfileEntries(path, section)) {
    if (!SameName(name, key)) continue;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      return value.substr(1, value.size() - 2);
    }
    return value;
  }
  return fallback;
}

namespace {

// The file's new text: its `lines` with the entry set, added or removed.
std::string WithEntry(const std::vector<std::string>& lines, const std::string& section,
                      const char* key, const char* value) {
  std::vector<std::string> out;
  bool inside = false;
  bool done = false;
  for (const std::string& line : lines) {
    std::string name;
    if (SectionLine(line, name)) {
      // Leaving the section without having met the key: it goes at the section's end.
      if (inside && !done && key != nullptr && value != nullptr) {
        while (!out.empty() && Trimmed(out.back()).empty()) out.pop_back();
        out.push_back(std::string(key) + "=" + value);
        out.emplace_back();
        done = true;
      }
      inside = !done && SameName(name, section);
      if (inside && key == nullptr) {
        done = true;
        continue;
      }
      out.push_back(line);
      continue;
    }
    if (inside && key == nullptr) continue;
    std::string lineKey;
    std::string lineValue;
    if (inside && !done && EntryLine(line, lineKey, lineValue) && SameName(lineKey, key)) {
      if (value != nullptr) out.push_back(std::string(key) + "=" + value);
      done = true;
      continue;
    }
    out.push_back(line);
  }
  if (!done && key != nullptr && value != nullptr) {
    if (!inside) out.push_back("[" + section + "]");
    out.push_back(std::string(key) + "=" + value);
  }
  std::string text;
  for (const std::string& line : out) text += line + "\n";
  return text;
}

}  // namespace

bool WriteProfileString(const std::string& path, const std::string& section, const char* key,
                        const char* value) {
  const std::string text = WithEntry(
      Lines(FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC))), section, key, value);
  FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  return file && WriteWhole(file.get(), text.data(), text.size());
}

bool WriteProfileString(const FileDescriptor& folder, const std::string& fileName,
                        const std::string& section, const char* key, const char* value) {
  if (!folder) return false;
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW;
  const std::string text =
      WithEntry(Lines(FileDescriptor(openat(folder.get(), fileName.c_str(), O_RDONLY | kFlags))),
                section, key, value);
  FileDescriptor file(
      openat(folder.get(), fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kFlags, 0600));
  return file && WriteWhole(file.get(), text.data(), text.size());
}

}  // namespace idmod
