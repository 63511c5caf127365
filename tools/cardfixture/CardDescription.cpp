/*
 * Turns a text of key = value lines into a card description, stopping at the first error with a
 * message that carries a line number. The text is cut into lines, and each goes to a parser that
 * checks the key, remembers it and hands the value to the handler for that key. The kind must come
 * first, because it decides which text fields exist and how wide they are. A last check catches
 * required keys that never appeared. The caller's description is replaced only after everything
 * has succeeded.
 */
#include "CardDescription.h"

#include <cstdlib>
#include <set>

#include "TextEncoding.h"

namespace idmod::cardfixture {
namespace {

struct KindName {
  std::string_view name;
  CardKind kind;
};

constexpr KindName kKindNames[] = {
    {"resident", CardKind::kResident},
    {"foreign-old", CardKind::kForeignOld},
    {"permit", CardKind::kPermit},
    {"foreign-new", CardKind::kForeignNew},
};

std::string_view Trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Quotes protect outer spaces from the trimming done before this call. Just one pair is removed,
// and a value with a quote at one end only is left as it is.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// substr shortens the count to fit, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The whole text must be a number no greater than max, and out is written only on success. The
// limit of 10 characters fits 4294967295, the largest 32-bit value. Signs are refused explicitly
// because strtoul accepts them.
bool ParseUnsigned(std::string_view text, int base, unsigned long max, unsigned long& out) {
  if (text.empty() || text.size() > 10) return false;
  const std::string copy(text);
  char* end = nullptr;
  const unsigned long value = std::strtoul(copy.c_str(), &end, base);
  if (*end != '\0' || copy[0] == '-' || copy[0] == '+' || value > max) return false;
  out = value;
  return true;
}

// Holds the state that spans lines: the keys seen so far, whether the kind is known and the
// current line number for messages. It writes straight into the description it was given, which is
// therefore half filled after an error.
class Parser {
 public:
  explicit Parser(CardDescription& out) : out_(out) {}

  bool Line(int number, std::string_view line, std::string& error) {
    line_ = number;
    line = Trim(line);
    if (line.empty() || line.front() == '#') return true;
    // Splitting at the first equals sign lets a value contain further ones.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return Fail("expected key = value", error);
    const std::string key(Trim(line.substr(0, eq)));
    const std::string_view value = Unquote(Trim(line.substr(eq + 1)));
    // raw may be repeated, so it is the one key that is not recorded.
    if (key != "raw" && !seen_.insert(key).second) return Fail(key + " given twice", error);
    // Field and EnglishName look up slots by kind, so no other key can be handled before it.
    if (!haveKind_ && key != "kind") return Fail("the first key must be kind", error);
    if (key == "kind") return Kind(value, error);
    if (key == "photo") return Photo(value, error);
    if (key == "fingerprint") return Fingerprint(value, error);
    if (key == "AppendedAddress") return Appended(value, error);
    if (key == "EnglishName") return EnglishName(value, error);
    if (key == "raw") return Raw(value, error);
    TextField field;
    if (TextFieldFromName(key, field)) return Field(field, key, value, error);
    return Fail("unknown key " + key, error);
  }

  // Runs after the last line, so its messages carry that line's number, or 0 for an empty text. A
  // missing fingerprint is accepted, but a missing photo is not.
  bool Finish(std::string& error) {
    if (!haveKind_) return Fail("no kind given", error);
    if (!seen_.count("photo")) {
      return Fail("no photo given (photo = none for a card without one)", error);
    }
    return true;
  }

 private:
  // The false result lets a handler report and leave in one return statement.
  bool Fail(const std::string& message, std::string& error) const {
    error = "line " + std::to_string(line_) + ": " + message;
    return false;
  }

  bool Kind(std::string_view value, std::string& error) {
    for (const KindName& k : kKindNames) {
      if (k.name == value) {
        out_.kind = k.kind;
        haveKind_ = true;
        return true;
      }
    }
    return Fail("unknown kind " + std::string(value), error);
  }

  bool Field(TextField field, const std::string& key, std::string_view value, std::string& error) {
    FieldSlot slot;
    if (!FindFieldSlot(out_.kind, field, slot)) {
      return Fail("this kind of card has no field " + key, error);
    }
    std::u16string text;
    if (!Utf8ToUtf16(value, text)) return Fail(key + " is not valid UTF-8", error);
    // Slot widths are in bytes and a UTF-16 unit takes two, so a width of 30 holds 15 units. A
    // character outside the basic plane counts as two.
    if (text.size() > slot.width / 2) {
      return Fail(key + " holds " + std::to_string(slot.width / 2) + " characters, the value has " +
                      std::to_string(text.size()),
                  error);
    }
    // The number is also kept as UTF-8, beside its UTF-16 field.
    if (field == TextField::kPeopleIDCode) out_.holderNumber = std::string(value);
    out_.fields.emplace_back(field, std::move(text));
    return true;
  }

  bool EnglishName(std::string_view value, std::string& error) {
    if (out_.kind != CardKind::kForeignOld && out_.kind != CardKind::kForeignNew) {
      return Fail("EnglishName is for the foreign cards", error);
    }
    // Catches PeopleName or StandbyEName on an earlier line. Recording both names below makes a
    // later one fail as given twice.
    if (seen_.count("PeopleName") || seen_.count("StandbyEName")) {
      return Fail("EnglishName and PeopleName or StandbyEName given together", error);
    }
    seen_.insert("PeopleName");
    seen_.insert("StandbyEName");
    if (out_.kind == CardKind::kForeignOld) {
      // The old card has a single field for the name, so the general path serves; passing the key
      // as written keeps it in the messages.
      return Field(TextField::kPeopleName, "EnglishName", value, error);
    }
    std::u16string text;
    if (!Utf8ToUtf16(value, text)) return Fail("EnglishName is not valid UTF-8", error);
    // The new card holds its English name in two fields, the second continuing the first.
    FieldSlot first, rest;
    FindFieldSlot(out_.kind, TextField::kPeopleName, first);
    FindFieldSlot(out_.kind, TextField::kStandbyEName, rest);
    const size_t firstLength = first.width / 2;
    if (text.size() > firstLength + rest.width / 2) {
      return Fail("EnglishName holds " + std::to_string(firstLength + rest.width / 2) +
                      " characters on this card, the value has " + std::to_string(text.size()),
                  error);
    }
    out_.fields.emplace_back(TextField::kPeopleName, text.substr(0, firstLength));
    // If the first field holds 15 units, a name of 20 is split into 15 and 5. A name that fits
    // adds no second field.
    if (text.size() > firstLength) {
      out_.fields.emplace_back(TextField::kStandbyEName, text.substr(firstLength));
    }
    return true;
  }

  // Reads a decimal offset followed by two-digit hexadecimal bytes: "248 4A 00" places 4A at
  // offset 248 and 00 at 249.
  bool Raw(std::string_view value, std::string& error) {
    RawBytes raw;
    bool first = true;
    // Trimming before the test skips runs of blanks between tokens and ends the loop on trailing
    // ones.
    while (!(value = Trim(value)).empty()) {
      const size_t end = value.find_first_of(" \t");
      const std::string_view token = value.substr(0, end);
      value = end == std::string_view::npos ? std::string_view() : value.substr(end);
      unsigned long number = 0;
      if (first) {
        if (!ParseUnsigned(token, 10, kTextRecordSize, number)) {
          return Fail("raw needs a decimal offset first", error);
        }
        raw.offset = number;
        first = false;
      } else {
        if (token.size() != 2 || !ParseUnsigned(token, 16, 0xFF, number)) {
          return Fail("raw bytes are two hexadecimal digits each", error);
        }
        raw.bytes.push_back(static_cast<uint8_t>(number));
      }
    }
    if (first || raw.bytes.empty()) return Fail("raw needs an offset and bytes", error);
    // One byte at offset 255 ends at 256 and fits; two bytes there would end at 257 and are
    // refused. Offset 256 passes the check on the number but fails here, since at least one byte
    // follows.
    if (raw.offset + raw.bytes.size() > kTextRecordSize) {
      return Fail("raw bytes run past the 256-byte text record", error);
    }
    out_.raw.push_back(std::move(raw));
    return true;
  }

  // Anything other than "none" or a "portrait:" value is taken as a file path. The path is only
  // stored, so a wrong one is not noticed here.
  bool Photo(std::string_view value, std::string& error) {
    PhotoSource& photo = out_.photo;
    if (value == "none") {
      photo.type = PhotoSource::Type::kNone;
      return true;
    }
    if (StartsWith(value, "portrait:")) {
      std::string_view portrait = value.substr(9);
      photo.background = PortraitBackground::kTinted;
      // "portrait:7:white" gives seed 7 on white, while "portrait:7" keeps the tinted background
      // set above.
      const size_t colon = portrait.find(':');
      if (colon != std::string_view::npos) {
        if (portrait.substr(colon + 1) != "white") return Fail("portrait:<seed>[:white]", error);
        photo.background = PortraitBackground::kWhite;
        portrait = portrait.substr(0, colon);
      }
      unsigned long seed = 0;
      if (!ParseUnsigned(portrait, 10, 0xFFFFFFFFul, seed))
        return Fail("portrait:<seed>[:white]", error);
      photo.type = PhotoSource::Type::kPortrait;
      photo.seed = static_cast<uint32_t>(seed);
      return true;
    }
    if (value.empty()) return Fail("photo needs a value", error);
    photo.type = PhotoSource::Type::kFile;
    photo.path = std::string(value);
    return true;
  }

  bool Fingerprint(std::string_view value, std::string& error) {
    FingerprintSource& fp = out_.fingerprint;
    if (value == "none") {
      fp.type = FingerprintSource::Type::kNone;
    } else if (value == "synthetic") {
      fp.type = FingerprintSource::Type::kSynthetic;
    } else if (StartsWith(value, "file:") && value.size() > 5) {
      // The length check refuses "file:" with no path after it.
      fp.type = FingerprintSource::Type::kFile;
      fp.path = std::string(value.substr(5));
    } else {
      return Fail("fingerprint = none | synthetic | file:<path>", error);
    }
    return true;
  }

  // The conversion serves only to check the encoding; the address is stored as the original UTF-8.
  bool Appended(std::string_view value, std::string& error) {
    std::u16string check;
    if (!Utf8ToUtf16(value, check)) return Fail("AppendedAddress is not valid UTF-8", error);
    out_.appendedAddress = std::string(value);
    return true;
  }

  CardDescription& out_;
  std::set<std::string> seen_;
  bool haveKind_ = false;
  int line_ = 0;
};

}  // namespace

bool ParseCardDescription(std::string_view text, CardDescription& out, std::string& error) {
  // A UTF-8 byte order mark would otherwise become part of the first key.
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  CardDescription description;
  Parser parser(description);
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A newline at the very end leaves an empty rest, so it does not count as another line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Accepts Windows line endings; Trim does not remove a carriage return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!parser.Line(++number, line, error)) return false;
  }
  if (!parser.Finish(error)) return false;
  out = std::move(description);
  return true;
}

}  // namespace idmod::cardfixture
