#include "core/text/ProfileText.h"

#include "core/text/Utf8.h"

namespace idmod {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// White space as the profile functions see it: ASCII's, and the end-of-file mark (Ctrl-Z).
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

ProfileLine ParseLine(std::string_view raw, size_t number) {
  ProfileLine line;
  line.number = number;
  const std::string_view text = Trimmed(raw);
  line.text = std::string(text);
  if (text.empty()) return line;
  const size_t close = text.rfind(']');
  if (text.front() == '[' && close != std::string_view::npos) {
    line.kind = ProfileLine::Kind::Section;
    line.name = std::string(text.substr(1, close - 1));
    return line;
  }
  line.kind = text.front() == ';' ? ProfileLine::Kind::Comment : ProfileLine::Kind::Entry;
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    line.name = std::string(text);
    return line;
  }
  line.name = std::string(Trimmed(text.substr(0, equals)));
  line.value = std::string(Trimmed(text.substr(equals + 1)));
  line.hasValue = true;
  return line;
}

// The lines of the first section named `section`.
template <typename Visit>
void EachLineOfSection(std::string_view text, std::string_view section, Visit visit) {
  section = Trimmed(section);
  bool inside = false;
  for (const ProfileLine& line : ProfileLines(text)) {
    if (line.kind == ProfileLine::Kind::Section) {
      if (inside) return;
      inside = SameName(line.name, section);
      continue;
    }
    if (inside && !visit(line)) return;
  }
}

std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::vector<ProfileLine> ProfileLines(std::string_view text) {
  if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());
  std::vector<ProfileLine> lines;
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(ParseLine(text.substr(at, end - at), ++number));
    at = end + 1;
  }
  return lines;
}

ProfileEntries ProfileSection(std::string_view text, std::string_view section) {
  ProfileEntries entries;
  EachLineOfSection(text, section, [&](const ProfileLine& line) {
    if (line.kind == ProfileLine::Kind::Entry && line.hasValue && !line.name.empty()) {
      entries.emplace_back(line.name, line.value);
    }
    return true;
  });
  return entries;
}

bool ProfileValue(std::string_view text, std::string_view section, std::string_view key,
                  std::string& value) {
  key = Trimmed(key);
  bool found = false;
  EachLineOfSection(text, section, [&](const ProfileLine& line) {
    if (!line.hasValue || !SameName(line.name, key)) return true;
    value = Unquoted(line.value);
    found = true;
    return false;
  });
  return found;
}

std::string ProfileTextWithEntry(std::string_view text, std::string_view section, const char* key,
                                 const char* value) {
  std::vector<std::string> out;
  bool inside = false;
  bool done = false;
  const auto add = [&] { out.push_back(std::string(key) + "=" + value); };
  std::vector<std::string_view> raw;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    raw.push_back(line);
    at = end + 1;
  }
  size_t number = 0;
  for (const std::string_view rawLine : raw) {
    const ProfileLine line = ParseLine(rawLine, ++number);
    if (line.kind == ProfileLine::Kind::Section) {
      // Leaving the section without having met the key: it goes at the section's end.
      if (inside && !done && key != nullptr && value != nullptr) {
        while (!out.empty() && Trimmed(out.back()).empty()) out.pop_back();
        add();
        out.emplace_back();
        done = true;
      }
      inside = !done && SameName(line.name, section);
      if (inside && key == nullptr) {
        done = true;
        continue;
      }
      out.emplace_back(rawLine);
      continue;
    }
    if (inside && key == nullptr) continue;
    if (inside && !done && line.kind == ProfileLine::Kind::Entry && line.hasValue &&
        SameName(line.name, key)) {
      if (value != nullptr) add();
      done = true;
      continue;
    }
    out.emplace_back(rawLine);
  }
  if (!done && key != nullptr && value != nullptr) {
    if (!inside) out.push_back("[" + std::string(section) + "]");
    add();
  }
  std::string result;
  for (const std::string& line : out) result += line + "\n";
  return result;
}

bool ProfileTextFromMarkedBytes(std::string_view bytes, std::string& utf8) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    utf8 = std::string(bytes.substr(kUtf8Mark.size()));
    return true;
  }
  const bool little = bytes.substr(0, 2) == "\xFF\xFE";
  const bool big = bytes.substr(0, 2) == "\xFE\xFF";
  if (!little && !big) return false;
  std::u16string units;
  for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    units += static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
  }
  utf8 = Utf16ToUtf8(units);
  return true;
}

}  // namespace idmod
