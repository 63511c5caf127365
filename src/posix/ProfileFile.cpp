/*
 * Reads and edits settings by working through a whole file line by line. Nothing is kept between
 * calls: the single-value lookup searches its section's entry list, while the writer builds a
 * changed copy of the lines in memory and only then reopens the file, truncating it. Both sides
 * recognise headers and entries through the same two line parsers, so they agree on what matches.
 */
#include "posix/ProfileFile.h"

#include <fstream>
#include <sstream>

namespace idmod {
namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  // The length counts from `first`: in " ab " the kept characters sit at 1 and 2, giving 2 - 1 + 1
  // = 2.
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

std::vector<std::string> Lines(const std::string& path, bool& exists) {
  std::ifstream file(path, std::ios::binary);
  exists = static_cast<bool>(file);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) {
    // Binary mode leaves the CR of a CR LF ending in place; the writer later ends each line with
    // LF alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The section's name when `line` opens one.
bool SectionLine(const std::string& line, std::string& name) {
  const std::string trimmed = Trimmed(line);
  if (trimmed.size() < 2 || trimmed.front() != '[') return false;
  // Text after the first "]" is ignored, and a line without one is not a header.
  const size_t close = trimmed.find(']');
  if (close == std::string::npos) return false;
  name = Trimmed(trimmed.substr(1, close - 1));
  return true;
}

bool EntryLine(const std::string& line, std::string& key, std::string& value) {
  // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  key = Trimmed(line.substr(0, equals));
  value = Trimmed(line.substr(equals + 1));
  return true;
}

}  // namespace

ProfileEntries ReadProfileEntries(const std::string& path, const std::string& section) {
  bool exists = false;
  ProfileEntries entries;
  bool inside = false;
  bool seen = false;
  for (const std::string& line : Lines(path, exists)) {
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
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      return value.substr(1, value.size() - 2);
    }
    return value;
  }
  return fallback;
}

bool WriteProfileString(const std::string& path, const std::string& section, const char* key,
                        const char* value) {
  bool exists = false;
  const std::vector<std::string> lines = Lines(path, exists);
  std::vector<std::string> out;
  bool inside = false;
  bool done = false;
  for (const std::string& line : lines) {
    std::string name;
    if (SectionLine(line, name)) {
      // Leaving the section without having met the key: it goes at the section's end.
      if (inside && !done && key != nullptr && value != nullptr) {
        while (!out.empty() && Trimmed(out.back()).empty()) out.pop_back();
        // Blank lines ending the section were just dropped, so "x=1", "", "[B]" becomes "x=1",
        // "y=2", "", "[B]" when y is added.
        out.push_back(std::string(key) + "=" + value);
        out.emplace_back();
        done = true;
      }
      // Once the edit is done, later sections of the same name are copied unchanged.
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
  // Still inside here means the wanted section was the file's last, so its header already stands
  // in the output.
  if (!done && key != nullptr && value != nullptr) {
    if (!inside) out.push_back("[" + section + "]");
    out.push_back(std::string(key) + "=" + value);
  }
  std::ostringstream text;
  for (const std::string& line : out) text << line << "\n";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << text.str();
  // Flushing makes a failed write of buffered text show in the result.
  return static_cast<bool>(file.flush());
}

}  // namespace idmod
