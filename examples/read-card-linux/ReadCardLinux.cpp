// The console demo host on Linux: opens the reader's port, authenticates and reads the card on the
// reader through libidmod.so beside it, and prints every step with its result code and every
// field of the card's kind, as text or (--json) with the same names as read-card.exe.
//
//   read-card [--port <n>] [--mode <read mode>] [--json]
//
// Built against Idmod.h and linked with libidmod.so, found in the program's own folder.
#include <Idmod.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CardFields.h"

using namespace idmod_examples;

namespace {

// One library call as it is reported: the bare export name for JSON, the call with its argument
// for both outputs, and the returned code.
struct Step {
  const char* exportName;
  std::string call;
  int result;
};

std::string Utf8(const HostText& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Four bytes carry 3, 6, 6 and 6 bits: U+20000, joined from the pair D840 DC00, becomes F0
      // A0 80 80.
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Quotes and escapes text that is already UTF-8; bytes from 0x80 up pass through unchanged, so the
// output stays UTF-8.
std::string Json(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      // The cast matters where char is signed: a UTF-8 byte such as 0xE4 would be negative there,
      // count as less than 0x20 and be escaped as a control character.
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* kUsage =
    "usage: read-card [--port <n>] [--mode <1-4>] [--json]\n"
    "  --port   1001 to 1016 for USB readers (default 1001), 1 to 16 for serial ones\n"
    "  --mode   read mode (default 1): 1 text export, faces, photo and fingerprint files;\n"
    "           2 raw text record, photo and fingerprint; 3 no files; 4 text export, photo bitmap\n"
    "  --json   machine-readable output, UTF-8\n";

}  // namespace

// Exit status: 0 when RDK_Read_Content returned 1, 1 when it did not or was never reached, 2 for a
// bad command line.
int main(int argc, char** argv) {
  // The 8-bit text and the text export follow the locale of the environment.
  std::setlocale(LC_ALL, "");
  int port = IDMOD_PORT_USB_FIRST;
  int mode = IDMOD_READ_MODE_FULL;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
      json = true;
    } else if ((argument == "--port" || argument == "--mode") && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      // strtol stops at the first character it cannot use, so "10a" leaves end at the 'a' and is
      // refused.
      if (*end != '\0') {
        std::fputs(kUsage, stderr);
        return 2;
      }
      (argument == "--port" ? port : mode) = static_cast<int>(value);
    } else {
      // A --port or --mode with no value behind it also ends here.
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  std::vector<Step> steps;
  // The library call is an argument, so it has already run when this stores its code; handing the
  // code back lets the conditions below test it in place.
  const auto record = [&](const char* name, std::string call, int result) {
    steps.push_back({name, std::move(call), result});
    return result;
  };
  bool read = false;
  const CardKindInfo* kind = nullptr;
  std::vector<std::pair<const CardField*, HostText>> fields;
  HostText certType;
  int sexCode = 0;
  bool hasSexCode = false;
  int issuesNum = 0;
  bool hasIssuesNum = false;
  if (record("RDK_InitComm", "RDK_InitComm(" + std::to_string(port) + ")", RDK_InitComm(port)) ==
      1) {
    // Reading is tried only after authentication returned 1; otherwise read stays false and no
    // fields are fetched.
    if (record("RDK_Authenticate", "RDK_Authenticate", RDK_Authenticate()) == 1) {
      read = record("RDK_Read_Content", "RDK_Read_Content(" + std::to_string(mode) + ")",
                    RDK_Read_Content(mode)) == 1;
    }
    if (read) {
      kind = KindOfLastCard();
      ReadTextField(GetCertTypeU, certType);
      for (size_t i = 0; kind != nullptr && i < kind->fieldCount; ++i) {
        HostText value;
        // A field the library does not deliver is left out of both outputs instead of shown empty.
        // The stored pointers refer to the static tables, so they stay valid.
        if (ReadTextField(kind->fields[i].accessor, value))
          fields.emplace_back(&kind->fields[i], value);
      }
      int size = static_cast<int>(sizeof sexCode);
      hasSexCode = GetSexCode(&sexCode, &size) == 1;
      // The flag comes first, so GetIssuesNum is called only for kinds that carry the number.
      hasIssuesNum = kind != nullptr && kind->hasIssuesNum && GetIssuesNum(&issuesNum) == 1;
    }
    // Runs after any successful open, even when authentication or reading failed, so the port is
    // not left open.
    record("RDK_CloseComm", "RDK_CloseComm", RDK_CloseComm());
  }

  std::string out;
  if (json) {
    out += "{\n  \"port\": " + std::to_string(port) + ",\n  \"readMode\": " + std::to_string(mode) +
           ",\n  \"steps\": [\n";
    for (size_t i = 0; i < steps.size(); ++i) {
      out += std::string("    {\"export\": ") + Json(steps[i].exportName) +
             ", \"call\": " + Json(steps[i].call) +
             ", \"result\": " + std::to_string(steps[i].result) + "}" +
             (i + 1 < steps.size() ? ",\n" : "\n");
    }
    out += std::string("  ],\n  \"read\": ") + (read ? "true" : "false");
    if (kind != nullptr) {
      out += ",\n  \"card\": {\n    \"kind\": " + std::to_string(kind->kind) +
             ",\n    \"kindName\": " + Json(kind->key) + ",\n    \"title\": " + Json(kind->title) +
             ",\n    \"CertType\": " + Json(Utf8(certType));
      for (const auto& [field, value] : fields) {
        // Going through atoi drops leading zeros, which a JSON number may not have: "01" is
        // written as 1.
        out +=
            ",\n    " + Json(field->name) + ": " +
            (field->numeric ? std::to_string(std::atoi(Utf8(value).c_str())) : Json(Utf8(value)));
      }
      // The flags decide, not the values, so a number that was not delivered is absent instead of
      // appearing as 0.
      if (hasIssuesNum) out += ",\n    \"IssuesNum\": " + std::to_string(issuesNum);
      if (hasSexCode) out += ",\n    \"SexCode\": " + std::to_string(sexCode);
      out += "\n  }";
    }
    out += "\n}\n";
  } else {
    for (const Step& step : steps) out += step.call + " = " + std::to_string(step.result) + "\n";
    if (kind != nullptr) {
      out += std::string("\n") + kind->title + "\n";
      for (const auto& [field, value] : fields) {
        out += std::string("  ") + field->label + ": " + Utf8(value) + "\n";
      }
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  // A failed close shows among the steps but does not change the status.
  return read ? 0 : 1;
}
