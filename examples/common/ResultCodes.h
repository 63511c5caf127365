// The result codes of the Idmod exports in words, with what to do about each, so that a person
// at the counter knows what went wrong. This table is the one the demo hosts print and the
// troubleshooting page of the documentation shows (read-card --codes writes it as Markdown).
#pragma once

#include <climits>
#include <string>

namespace idmod_examples {

// The row that stands for every value its export's other rows do not name.
constexpr int kAnyOtherCode = INT_MIN;

// One result of one export, or of several that share it, in words. A code says nothing without its
// export: 0 is success for RDK_FindCard but failure for RDK_InitComm, and 144 is success for
// RDK_SetBaudRate but an unready security module for RDK_InitComm. That is why lookups take the
// name and the code together. The text members point at string literals, so a row owns nothing.
struct ResultCode {
  // RowIsFor splits this text at exactly a comma and one space, so other spacing would hide the
  // names after it. "Get... accessors" is not a list but a marker that RowIsFor compares
  // literally; change it in both places or in neither.
  const char* exports;  // the exports the row is for, separated by ", "
  int code;
  const char* meaning;
  const char* remedy;  // empty when nothing needs doing
};

// FindResultCode scans from the top, so if an export had two rows with the same code the first
// would win, while of two kAnyOtherCode rows the last would. Remedies such as "See RDK_InitComm
// -2." refer to another row by export and code, so that row has to keep both. An export without a
// kAnyOtherCode row, such as RDK_FindCard, has no text for codes beyond its own rows.
inline const ResultCode kResultCodes[] = {
    {"RDK_InitComm", 1, "port open, security module ready", ""},
    {"RDK_InitComm", 0, "the reader module could not open the port",
     "Check the cable and the port number (1001 to 1016 for USB readers, 1 to 16 for serial "
     "ones) and close other programs that hold the reader."},
    {"RDK_InitComm", -2, "no reader-module library",
     "Put sdtapi_U.dll, sdtapi_D.dll and WltRS.dll, built for the bitness of the host and "
     "Idmod.dll (x86 or x64), beside Idmod.dll and restart the host (or call Idmod_FindReader, "
     "which binds them again); the message box shown at "
     "the first call that needs the reader (with Messages=0: Idmod_GetLastError) names the "
     "missing piece."},
    {"RDK_InitComm", 144,
     "the port opened but the reader's security module is not ready; "
     "the port was closed again",
     "Unplug and reconnect the reader, wait a few seconds and open the port again; have the "
     "reader serviced if it persists."},
    {"RDK_InitComm", kAnyOtherCode, "the reader module refused the port with its own code",
     "Look the code up in the reader vendor's documentation."},

    {"RDK_CloseComm", 1, "port closed", ""},
    {"RDK_CloseComm", 0,
     "the reader module reported a failure while closing; the port counts "
     "as closed",
     "Nothing to do; reconnect the reader if the next open fails."},
    {"RDK_CloseComm", -1, "no port was open", "Nothing to do."},
    {"RDK_CloseComm", -2, "no reader-module library", "See RDK_InitComm -2."},

    {"RDK_SetBaudRate", 144, "baud rate set", ""},
    {"RDK_SetBaudRate", -1,
     "the reader module cannot set a baud rate (no SDT_SetCOMBaud), or there is no "
     "reader-module library",
     "Use the reader's default rate; USB readers need none."},
    {"RDK_SetBaudRate", kAnyOtherCode, "the reader module refused the rate with its own code",
     "Use a rate the reader supports (9600, 19200, 38400, 57600 or 115200)."},

    {"RDK_FindCard", 0, "card found", ""},
    {"RDK_FindCard", -1, "no card in the reader's field",
     "Lay the card flat on the reader and try again."},
    {"RDK_FindCard", -2, "no port open", "Call RDK_InitComm first and check that it returns 1."},
    {"RDK_FindCard", -3, "no reader-module library", "See RDK_InitComm -2."},

    {"RDK_SelectCard", 0, "card selected", ""},
    {"RDK_SelectCard", -1, "the card could not be selected",
     "Find the card first (RDK_FindCard); keep it still on the reader."},
    {"RDK_SelectCard", -2, "no port open", "Call RDK_InitComm first and check that it returns 1."},
    {"RDK_SelectCard", -3, "no reader-module library", "See RDK_InitComm -2."},

    {"RDK_Authenticate", 1, "card found and selected", ""},
    {"RDK_Authenticate", 2, "no card on the reader",
     "Lay the card flat on the reader and try again."},
    {"RDK_Authenticate", 3, "a card was found but could not be selected",
     "Keep the card still on the reader and try again; one card at a time."},
    {"RDK_Authenticate", 4, "no port open", "Call RDK_InitComm first and check that it returns 1."},
    {"RDK_Authenticate", 0, "no reader-module library", "See RDK_InitComm -2."},

    {"RDK_AuthenticateForNoJudge", 1, "find and select were asked for; the result is not judged",
     "Use RDK_Authenticate to learn whether a card is there."},

    {"RDK_CardInPosition", 0, "no card in position, no port open, or no reader-module library",
     "Call RDK_InitComm first and check that it returns 1; lay the card on the reader."},
    {"RDK_CardInPosition", -1, "the reader module's position query failed",
     "Try again; reconnect the reader."},
    {"RDK_CardInPosition", -3, "the reader module has no card-position query (SDT_CardInPosition)",
     "Use RDK_Authenticate instead."},
    {"RDK_CardInPosition", kAnyOtherCode,
     "the reader module's position value (1: a card lies "
     "on the simulated reader)",
     ""},

    {"RDK_SwitchAntenna", 144, "antenna switched", ""},
    {"RDK_SwitchAntenna", 0, "no port open, or no reader-module library",
     "Call RDK_InitComm first and check that it returns 1."},
    {"RDK_SwitchAntenna", -3, "the reader module has no antenna switch (SDT_SwitchAntenna)",
     "Nothing to do."},
    {"RDK_SwitchAntenna", kAnyOtherCode, "the reader module's own result",
     "Look the code up in the reader vendor's documentation."},

    {"RDK_GetStatus", 1, "security module ready", ""},
    {"RDK_GetStatus", -1, "security module not ready, no port open, or no reader-module library",
     "Open the port with RDK_InitComm; reconnect the reader if it persists."},

    {"RDK_Read_Content, RDK_Read_FPContent", 1, "card read", ""},
    {"RDK_Read_Content, RDK_Read_FPContent", 0, "the reader module could not read the card",
     "Authenticate the card (RDK_Authenticate must return 1) and read again without moving it."},
    {"RDK_Read_Content, RDK_Read_FPContent", 4, "no port open",
     "Call RDK_InitComm first and check that it returns 1."},
    {"RDK_Read_Content, RDK_Read_FPContent", 99, "no reader-module library",
     "See RDK_InitComm -2."},

    {"RDK_GetSAMID, RDK_GetSAMIDU", 1, "security-module identity delivered", ""},
    {"RDK_GetSAMID, RDK_GetSAMIDU", 0,
     "no identity: no port open, no reader-module library, "
     "the module failed or the buffer is unusable",
     "Open the port first; pass a buffer of IDMOD_SAMID_SIZE (U: IDMOD_SAMID_SIZE_U) bytes."},

    {"RDK_Read_SDT", 0, "raw blocks read and photo file written", ""},
    {"RDK_Read_SDT", -1, "the reader module could not read the card",
     "Authenticate the card and read again without moving it."},
    {"RDK_Read_SDT", -2, "no port open", "Call RDK_InitComm first and check that it returns 1."},
    {"RDK_Read_SDT", -3, "no reader-module library", "See RDK_InitComm -2."},
    {"RDK_Read_SDT", -4, "unusable buffers",
     "Pass a text buffer of at least 256 bytes and a fingerprint buffer of at least 1024, with "
     "their sizes."},
    {"RDK_Read_SDT", -5, "the photo could not be decoded",
     "Check that WltRS.dll beside Idmod.dll is the photo decoder that belongs to the reader."},

    {"RDK_OpenLog", 1, "accepted; the library keeps no log", ""},
    {"GetEquipmentName", 1, "equipment name written (6 bytes, no terminator)", ""},
    {"GetEquipmentName", 0, "the buffer is unusable", "Pass a buffer of at least 6 bytes."},

    {"Get... accessors", 1, "delivered; the size int holds the bytes delivered", ""},
    {"Get... accessors", 0, "not delivered",
     "Read a card first (RDK_Read_Content must return 1); pass non-null buffer and size pointers "
     "with the buffer's true size, at least the IDMOD_..._SIZE of the header. GetJpgData also "
     "gives 0 when the photo did not decode, GetNationCode for a residence permit, GetSexCode "
     "unless the size is 4."},

    {"DecodeWltData", 1, "photo decoded", ""},
    {"DecodeWltData", 0,
     "not decoded: unusable buffers, no photo decoder, or a block it cannot "
     "decode",
     "Pass 1024 and 38862 writable bytes; check WltRS.dll beside Idmod.dll."},
};

// Whether `name` is one of the row's exports; every Get... export that the other rows do not
// name belongs to the accessors' row.
inline bool RowIsFor(const ResultCode& row, const std::string& name) {
  // Held as a std::string so that the comparisons below look at characters and not at pointers.
  std::string list = row.exports;
  // With start position 0, rfind can match only at the front, so this is a prefix test:
  // GetPeopleNameU passes, RDK_GetStatus does not. GetEquipmentName has rows of its own; without
  // the exclusion its codes 0 and 1 would fit two rows each and the answer would depend on the
  // table's order.
  if (list == "Get... accessors") return name.rfind("Get", 0) == 0 && name != "GetEquipmentName";
  size_t start = 0;
  // For the name RDK_GetSAMIDU and the list "RDK_GetSAMID, RDK_GetSAMIDU", the first piece is
  // characters 0 to 11 and differs; start moves to 14, no further separator is found, end becomes
  // 27 and the second piece matches.
  while (start <= list.size()) {
    size_t end = list.find(", ", start);
    // The last name has no separator behind it and runs to the end of the text; a row for a single
    // export takes this path on the first pass.
    if (end == std::string::npos) end = list.size();
    // Compares the whole piece with the whole name. A plain substring search would confuse exports
    // whose names begin alike, such as RDK_Authenticate and RDK_AuthenticateForNoJudge.
    if (list.compare(start, end - start, name) == 0) return true;
    // Skips the two separator characters. After the last name start becomes list.size() + 2, which
    // is past the loop's limit and ends the search.
    start = end + 2;
  }
  return false;
}

// The row for `code` of the export `name` (without any argument list), or null when the table
// does not know the export.
inline const ResultCode* FindResultCode(const std::string& name, int code) {
  // The fallback row is only remembered while the scan goes on, because a row with the exact code
  // may still follow it.
  const ResultCode* other = nullptr;
  for (const ResultCode& row : kResultCodes) {
    if (!RowIsFor(row, name)) continue;
    // An exact code wins wherever the fallback stands. RDK_InitComm with 144 returns here; with 5
    // no row is equal, so the loop runs out and its kAnyOtherCode row is the answer.
    if (row.code == code) return &row;
    if (row.code == kAnyOtherCode) other = &row;
  }
  // Also null for a known export when neither the code nor kAnyOtherCode has a row, as for
  // RDK_OpenLog with 0, so callers must test the pointer. Otherwise it points into kResultCodes
  // and must not be freed.
  return other;
}

// Turns a missing row into "unexpected result", so a caller can print the text without a test of
// its own.
inline std::string DescribeResult(const std::string& name, int code) {
  const ResultCode* row = FindResultCode(name, code);
  return row ? row->meaning : "unexpected result";
}

// Empty text can mean two things: the row needs no action, as for RDK_InitComm with 1, or there is
// no row at all. A caller that must tell them apart has to use FindResultCode.
inline std::string RemedyFor(const std::string& name, int code) {
  const ResultCode* row = FindResultCode(name, code);
  return row ? row->remedy : "";
}

}  // namespace idmod_examples
