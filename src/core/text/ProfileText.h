// Profile files ("[section]" lines and "name=value" lines under them) read as the Windows profile
// functions read them, for the library's Idmod.ini and config.ini, the simulated reader's
// sdtapi.ini and the service's settings, on every platform:
// - leading and trailing white space of every line is ignored, and so is white space around the
//   "=" (the text between "[" and the line's last "]" is the section's name as it stands);
// - section and key names are compared without regard to ASCII case; the first section of a name
//   counts, and in it the first key of a name;
// - a line that starts with ";" is a comment; a line without "=" is no entry;
// - a value looked up by key loses one pair of enclosing double or single quotes.
// The text is UTF-8 (or any 8-bit text whose white space and brackets are ASCII).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace idmod {

struct ProfileLine {
  enum class Kind { Blank, Comment, Section, Entry };
  Kind kind = Kind::Blank;
  std::string name;   // the section's, or the entry's key
  std::string value;  // the entry's value as it stands, quotes and all
  bool hasValue = false;
  size_t number = 0;  // from 1
  std::string text;   // the whole line, white space trimmed
};

// Every line of the text, a byte-order mark left out; CR LF or LF end a line.
std::vector<ProfileLine> ProfileLines(std::string_view text);

using ProfileEntries = std::vector<std::pair<std::string, std::string>>;

// The entries with a value of the first section named `section`, in file order, as
// GetPrivateProfileSection gives them (comments and lines without "=" left out, quotes kept).
ProfileEntries ProfileSection(std::string_view text, std::string_view section);

// The value of `key` in the first section named `section`, as GetPrivateProfileString gives it;
// false when there is none.
bool ProfileValue(std::string_view text, std::string_view section, std::string_view key,
                  std::string& value);

// The text with `key` of `section` set to `value`, the section or the key added when missing; a
// null value removes the key, a null key the whole section. Every other line stays as it is.
std::string ProfileTextWithEntry(std::string_view text, std::string_view section, const char* key,
                                 const char* value);

// A profile file's bytes as UTF-8 when a byte-order mark names their encoding (UTF-8, UTF-16 LE
// or BE); false for text without one, which the platform reads as its 8-bit text.
bool ProfileTextFromMarkedBytes(std::string_view bytes, std::string& utf8);

}  // namespace idmod
