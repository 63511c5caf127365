// Result codes of the Idmod exports in words, one table per export family,
// so that a person at the counter knows what went wrong.
#pragma once

#include <string>

namespace readcard {

struct CodeText {
  int code;
  const char* text;
};

// Returns the first row with the code, or the fallback when none has it. The pointer is not a
// copy; the callers turn it into a std::string.
inline const char* Lookup(const CodeText* table, size_t count, int code, const char* fallback) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].code == code) return table[i].text;
  }
  return fallback;
}

// The fallback is a real case here, as codes outside the table are the reader module's own refusal
// of the port.
inline std::string InitCommText(int code) {
  static const CodeText table[] = {
      {1, "port open, security module ready"},
      {0, "the reader module could not open the port"},
      {-2, "no reader-module library (sdtapi_U.dll / sdtapi_D.dll / WltRS.dll missing or incomplete)"},
      {144, "the port opened but the reader's security module is not ready; port closed again"},
  };
  return Lookup(table, std::size(table), code, "the reader module refused the port with its own code");
}

inline std::string CloseCommText(int code) {
  static const CodeText table[] = {
      {1, "port closed"},
      {0, "the reader module reported a failure while closing (the port counts as closed)"},
      {-1, "no port was open"},
      {-2, "no reader-module library"},
  };
  return Lookup(table, std::size(table), code, "unexpected result");
}

// Serves both finding and selecting, where 0 is success, unlike the port, authentication and read
// tables, where 1 is.
inline std::string FindSelectText(int code) {
  static const CodeText table[] = {
      {0, "done"},
      {-1, "no card answered"},
      {-2, "no port open"},
      {-3, "no reader-module library"},
  };
  return Lookup(table, std::size(table), code, "unexpected result");
}

// The same number changes meaning between families: 0 is a missing library here but a failed read
// in ReadContentText, so a code must go to its own export's function.
inline std::string AuthenticateText(int code) {
  static const CodeText table[] = {
      {1, "card found and selected"},
      {2, "no card on the reader"},
      {3, "a card was found but could not be selected"},
      {4, "no port open"},
      {0, "no reader-module library"},
  };
  return Lookup(table, std::size(table), code, "unexpected result");
}

// Anything but 1 counts as not ready; the code alone cannot tell that from a closed port.
inline std::string StatusText(int code) {
  return code == 1 ? "security module ready" : "security module not ready, or no port open";
}

inline std::string ReadContentText(int code) {
  static const CodeText table[] = {
      {1, "card read"},
      {0, "the reader module could not read the card"},
      {4, "no port open"},
      {99, "no reader-module library"},
  };
  return Lookup(table, std::size(table), code, "unexpected result");
}

}  // namespace readcard
