// The console demo host: opens the reader's port, authenticates and reads the card on the reader,
// and prints every step with its result code in words, every field of the card's kind, the
// photo, fingerprint and face data, and the files the read wrote.
//
//   read-card [--port <n>] [--mode <read mode>] [--card <sample card>] [--json]
//   read-card --codes
//
// It is built against Idmod.h and the import library, and runs with Idmod.dll beside it.
#include <windows.h>
// shellapi.h needs the Windows types declared first.
#include <Idmod.h>
#include <shellapi.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CardFields.h"
#include "LibraryFiles.h"
#include "ResultCodes.h"
#include "SimulatedReader.h"
#include "Utf8Text.h"

using namespace idmod_examples;

namespace {

// Defaults stand for whatever the command line leaves out: port 1001, read mode 1, text output. An
// empty card means main leaves the simulated reader alone.
struct Options {
  int port = IDMOD_PORT_USB_FIRST;
  int mode = IDMOD_READ_MODE_FULL;
  std::wstring card;
  bool json = false;
  bool codes = false;
};

struct Step {
  // Key for DescribeResult and RemedyFor, so it must be the bare export name; the argument belongs
  // in the call text only.
  std::string exportName;
  std::string call;  // as shown, with its argument
  int result;
};

// One delivered block or Base64 text; `length` is -1 when it was not delivered.
struct Block {
  // Labels, names and units are borrowed pointers, set here from string literals; the name becomes
  // the key in the JSON output.
  const char* label;
  const char* name;
  long long length;
  const char* unit;
  // A note that begins with "none" marks the data as absent: PrintCard shows it in place of the
  // length and PrintJson writes null. Any other note is appended to the length in the text output.
  std::string note;
};

// Run fills this in and the two printers only read it. The kind, fields, numbers and blocks are
// set only after a successful read, while the steps and files are there for a failed run too.
struct Report {
  Options options;
  std::vector<Step> steps;
  std::wstring samId;
  bool read = false;
  // Stays null when no read succeeded or KindOfLastCard knows no kind; the printers test it before
  // they touch the card's data.
  const CardKindInfo* kind = nullptr;
  std::wstring certType;
  // The pointers lead into the kind's own field table, which has to outlive the report; the order
  // is that of the table.
  std::vector<std::pair<const CardField*, std::wstring>> fields;
  int sexCode = 0;
  bool hasSexCode = false;
  int issuesNum = 0;
  bool hasIssuesNum = false;
  std::vector<Block> blocks;
  std::vector<WrittenFile> files;
};

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Formats in two passes, the first only to measure, so the result has no length limit. Arguments
// pass through varargs, so strings must be given as c_str(). An empty or failed format gives an
// empty string.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra byte is for the terminator vsnprintf writes, which lands on the string's own
  // terminating zero.
  if (n > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  return text;
}

const char* kUsage =
    "usage: read-card [--port <n>] [--mode <1-4>] [--card <sample card>] [--json]\n"
    "       read-card --codes\n"
    "  --port   1001 to 1016 for USB readers (default 1001), 1 to 16 for serial ones\n"
    "  --mode   read mode: 1 text export, faces, photo and fingerprint files (default);\n"
    "           2 raw text record, photo and fingerprint files; 3 no files;\n"
    "           4 text export, photo bitmap and fingerprint files\n"
    "  --card   puts a sample card on the simulated reader: a name from cards\\ beside\n"
    "           Idmod.dll (resident, foreign-old, foreign-new, permit-hk, ...) or a .card file\n"
    "  --json   machine-readable output, UTF-8\n"
    "  --codes  the result codes of every export in words, as a Markdown table\n";

// Accepts a decimal number only when it fills the whole text: "1001" passes, "10x" and the empty
// text do not. The value is left untouched on refusal.
bool ParseNumber(const wchar_t* text, int& value) {
  wchar_t* end = nullptr;
  long number = std::wcstol(text, &end, 10);
  if (end == text || *end != L'\0') return false;
  value = static_cast<int>(number);
  return true;
}

// Reads the wide command line from Windows, so a card path keeps characters outside the ANSI code
// page. The first argument it does not know ends the loop with false; a repeated option takes the
// last value.
bool ParseOptions(Options& options) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return false;
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    std::wstring arg = argv[i];
    // An option that needs a value but stands last matches no branch and falls through to the
    // refusal, so "--port" alone brings up the usage text.
    bool hasValue = i + 1 < argc;
    if (arg == L"--port" && hasValue) {
      ok = ParseNumber(argv[++i], options.port);
    } else if (arg == L"--mode" && hasValue) {
      ok = ParseNumber(argv[++i], options.mode);
    } else if (arg == L"--card" && hasValue) {
      options.card = argv[++i];
    } else if (arg == L"--json") {
      options.json = true;
    } else if (arg == L"--codes") {
      options.codes = true;
    } else {
      ok = false;
    }
  }
  // One LocalFree releases the array and its strings together; the options hold copies by now.
  LocalFree(argv);
  return ok;
}

// Hands the result back unchanged so that a call can be logged and tested in one expression. The
// export runs while the arguments are evaluated, so the step is added after it has returned.
int Record(Report& report, const char* exportName, const std::string& call, int result) {
  report.steps.push_back({exportName, call, result});
  return result;
}

// The size goes in as the buffer's capacity and comes back as the bytes delivered with the
// terminator, hence the minus one: 51817 bytes are 51816 characters.
long long TextLength(int(IDMOD_CALL* accessor)(char*, int*), std::vector<char>& buffer) {
  int size = static_cast<int>(buffer.size());
  return accessor(buffer.data(), &size) == 1 ? size - 1 : -1;
}

// The contract counts bytes for UTF-16 too, so the capacity is scaled up and the result halved
// before the terminator is dropped: a lone space comes back as 4 bytes, 4 / 2 - 1 = 1.
long long WideTextLength(WideAccessor accessor, std::vector<wchar_t>& buffer) {
  int size = static_cast<int>(buffer.size() * sizeof(wchar_t));
  return accessor(buffer.data(), &size) == 1 ? size / 2 - 1 : -1;
}

// A Base64 field that was never filled holds one space.
std::string Base64Note(long long length, const char* emptyReason) {
  // Even one encoded byte takes at least two Base64 characters, so a length of 1 can only be the
  // filler space. A length of -1 gets no note and shows as not delivered.
  return length == 1 ? std::string("none: ") + emptyReason : std::string();
}

// Fetches each block and Base64 text for its length alone; the contents are overwritten by the
// next call. The order of the push_back calls is the order of the output.
void CollectPhotoAndFaces(Report& report) {
  // Shared by all four binary blocks, so it must have the largest of their sizes; the bitmap and
  // the JPEG limit are both 38862 bytes, the other two 1024.
  std::vector<unsigned char> block(IDMOD_BMP_SIZE);
  int size = IDMOD_BMP_SIZE;
  long long bmp = GetBMPData(block.data(), &size) == 1 ? size : -1;
  report.blocks.push_back({"Photo bitmap", "BMPData", bmp, "bytes", ""});
  // The previous accessor may have replaced the size with its delivered length, so it is set again
  // before every call.
  size = IDMOD_JPG_SIZE;
  long long jpg = GetJpgData(block.data(), &size) == 1 ? size : -1;
  report.blocks.push_back(
      {"Photo JPEG", "JpgData", jpg, "bytes", jpg < 0 ? "none: the photo did not decode" : ""});
  size = IDMOD_WLT_SIZE;
  long long wlt = GetWltData(block.data(), &size) == 1 ? IDMOD_WLT_SIZE : -1;
  report.blocks.push_back({"Compressed photo", "WltData", wlt, "bytes", ""});
  size = IDMOD_FP_SIZE;
  long long fp = GetFPDate(block.data(), &size) == 1 ? size : -1;
  bool anyFingerprint = false;
  // An undelivered block has fp = -1, so the loop does not run and the "all zero" note is not
  // given either.
  for (long long i = 0; i < fp; ++i) anyFingerprint = anyFingerprint || block[i] != 0;
  report.blocks.push_back(
      {"Fingerprint block", "FPData", fp, "bytes",
       fp > 0 && !anyFingerprint ? "all zero: the card holds no fingerprint" : ""});

  // The face size also covers the smaller photo texts, so one buffer per character width is
  // enough. At 1 MiB and 2 MiB they belong on the heap, not on the stack.
  std::vector<char> text(IDMOD_BASE64_FACE_SIZE);
  std::vector<wchar_t> wide(IDMOD_BASE64_FACE_SIZE_U / sizeof(wchar_t));
  long long base64Bmp = TextLength(Getbase64BMPData, text);
  report.blocks.push_back({"Base64 of the photo bitmap", "Base64Bmp", base64Bmp, "characters",
                           Base64Note(base64Bmp, "the photo did not decode")});
  long long base64Jpg = TextLength(Getbase64JpgData, text);
  report.blocks.push_back({"Base64 of the photo JPEG", "Base64Jpg", base64Jpg, "characters",
                           Base64Note(base64Jpg, "the photo did not decode")});
  // The front face has only a UTF-16 accessor, which is the one reason for the wide buffer.
  long long front = WideTextLength(Getbase64FrontBMPDataU, wide);
  report.blocks.push_back({"Base64 of the front face JPEG", "Base64Front", front, "characters",
                           Base64Note(front, "faces are made in read mode 1")});
  long long back = TextLength(Getbase64backBMPData, text);
  report.blocks.push_back({"Base64 of the back face JPEG", "Base64Back", back, "characters",
                           Base64Note(back, "faces are made in read mode 1")});
}

// Must follow a successful read, since the accessors deliver the last card read. An unknown kind
// ends it early and leaves the card part of the report empty.
void CollectCard(Report& report) {
  report.kind = KindOfLastCard();
  if (report.kind == nullptr) return;
  ReadTextField(GetCertTypeU, report.certType);
  for (size_t i = 0; i < report.kind->fieldCount; ++i) {
    const CardField& field = report.kind->fields[i];
    std::wstring value;
    // A field whose accessor delivers nothing is left out of the report instead of being shown
    // empty.
    if (ReadTextField(field.accessor, value)) report.fields.emplace_back(&field, value);
  }
  // GetSexCode accepts a size of exactly 4, the size of an int.
  int size = static_cast<int>(sizeof report.sexCode);
  report.hasSexCode = GetSexCode(&report.sexCode, &size) == 1;
  // GetIssuesNum delivers a number for any card that was read, so the kind's flag decides whether
  // the count means anything.
  report.hasIssuesNum = report.kind->hasIssuesNum && GetIssuesNum(&report.issuesNum) == 1;
  CollectPhotoAndFaces(report);
}

// Each stage depends on the one before: without an open port nothing else is called, and without a
// selected card nothing is read. The port is closed on every path that opened it.
Report Run(const Options& options) {
  Report report;
  report.options = options;
  // Has to come before the first library call, as the written files are found by comparing against
  // these stamps.
  std::vector<FileStamp> before = StampLibraryFiles();
  int opened = Record(report, "RDK_InitComm", Format("RDK_InitComm(%d)", options.port),
                      RDK_InitComm(options.port));
  if (opened == 1) {
    Record(report, "RDK_GetStatus", "RDK_GetStatus", RDK_GetStatus());
    // RDK_GetSAMIDU takes no size, so the array must have the full 142 bytes, 71 characters with
    // the terminator.
    wchar_t samId[IDMOD_SAMID_SIZE_U / sizeof(wchar_t)] = {};
    if (Record(report, "RDK_GetSAMIDU", "RDK_GetSAMIDU", RDK_GetSAMIDU(samId)) == 1) {
      report.samId = samId;
    }
    if (Record(report, "RDK_Authenticate", "RDK_Authenticate", RDK_Authenticate()) == 1) {
      int read = Record(report, "RDK_Read_Content", Format("RDK_Read_Content(%d)", options.mode),
                        RDK_Read_Content(options.mode));
      report.read = read == 1;
    }
    // The card stays readable after the port is closed.
    Record(report, "RDK_CloseComm", "RDK_CloseComm", RDK_CloseComm());
  }
  report.files = FilesChangedSince(before);
  if (report.read) CollectCard(report);
  return report;
}

// Needs a kind that is not null; PrintText checks this first.
void PrintCard(const Report& report) {
  Print(Format("\n%s\n", report.kind->title));
  for (const auto& [field, value] : report.fields) {
    Print(Format("  %-24s \"%s\"\n", field->label, ToUtf8(value).c_str()));
  }
  if (report.hasSexCode) Print(Format("  %-24s %d\n", "Sex code", report.sexCode));
  if (report.hasIssuesNum) Print(Format("  %-24s %d\n", "Issue count", report.issuesNum));

  Print("\nPhoto, fingerprint and faces\n");
  for (const Block& block : report.blocks) {
    std::string label = std::string(block.label) + " (" + block.name + ")";
    std::string amount =
        block.length < 0 ? "not delivered" : Format("%lld %s", block.length, block.unit);
    // rfind with position 0 tests for a prefix. A missing JPEG prints only "none: the photo did
    // not decode", an empty fingerprint "1024 bytes, all zero: the card holds no fingerprint".
    if (block.note.rfind("none", 0) == 0) {
      amount = block.note;
    } else if (!block.note.empty()) {
      amount += ", " + block.note;
    }
    Print(Format("  %-46s %s\n", label.c_str(), amount.c_str()));
  }
}

void PrintText(const Report& report) {
  Print(Format("Idmod demo: port %d, read mode %d\n", report.options.port, report.options.mode));
  for (const Step& step : report.steps) {
    std::string meaning = DescribeResult(step.exportName, step.result);
    // On success the identity itself says more than the description of code 1.
    if (step.exportName == "RDK_GetSAMIDU" && step.result == 1) meaning = ToUtf8(report.samId);
    Print(Format("  %-24s %5d  %s\n", step.call.c_str(), step.result, meaning.c_str()));
    std::string remedy = RemedyFor(step.exportName, step.result);
    if (!remedy.empty() && step.exportName != "RDK_CloseComm") {
      // The eight blanks match the result column, 1 + 5 + 2 characters, so the remedy lines up
      // under the meaning.
      Print(Format("  %-24s        %s\n", "", remedy.c_str()));
    }
  }
  if (report.read && report.kind != nullptr) PrintCard(report);
  Print("\nFiles written\n");
  if (report.files.empty()) Print("  none\n");
  for (const WrittenFile& file : report.files) {
    Print(Format("  %s  (%llu bytes)\n      %s\n", ToUtf8(file.path).c_str(),
                 static_cast<unsigned long long>(file.bytes), file.content));
  }
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  // Unsigned, so the bytes of multi-byte UTF-8 characters are 0x80 and up and pass through
  // unchanged; as signed values they would fall below 0x20 and be escaped.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += Format("\\u%04x", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Builds the whole document before printing it. Each optional part brings its own leading comma,
// so it can drop out without leaving a stray one.
void PrintJson(const Report& report) {
  std::string out = "{\n";
  out += Format("  \"port\": %d,\n  \"readMode\": %d,\n", report.options.port, report.options.mode);
  out += "  \"steps\": [";
  for (size_t i = 0; i < report.steps.size(); ++i) {
    const Step& step = report.steps[i];
    out += Format("%s\n    {\"export\": %s, \"call\": %s, \"result\": %d, \"meaning\": %s}",
                  i ? "," : "", JsonString(step.exportName).c_str(), JsonString(step.call).c_str(),
                  step.result, JsonString(DescribeResult(step.exportName, step.result)).c_str());
  }
  out += "\n  ],\n";
  out +=
      "  \"SAMID\": " + (report.samId.empty() ? "null" : JsonString(ToUtf8(report.samId))) + ",\n";
  out += Format("  \"read\": %s", report.read ? "true" : "false");
  if (report.read && report.kind != nullptr) {
    out += ",\n  \"card\": {\n";
    out += Format("    \"kind\": %d,\n    \"kindName\": %s,\n    \"title\": %s", report.kind->kind,
                  JsonString(report.kind->key).c_str(), JsonString(report.kind->title).c_str());
    out += ",\n    \"CertType\": " + JsonString(ToUtf8(report.certType));
    for (const auto& [field, value] : report.fields) {
      std::string text = ToUtf8(value);
      // Numeric fields go through atoi because JSON allows no leading zeros: "01" becomes 1, and a
      // blank field 0. Field names are written unescaped, so they must be plain text.
      out += Format(",\n    \"%s\": %s", field->name,
                    field->numeric ? std::to_string(std::atoi(text.c_str())).c_str()
                                   : JsonString(text).c_str());
    }
    if (report.hasSexCode) out += Format(",\n    \"SexCode\": %d", report.sexCode);
    if (report.hasIssuesNum) out += Format(",\n    \"IssuesNum\": %d", report.issuesNum);
    out += "\n  },\n  \"blocks\": {";
    for (size_t i = 0; i < report.blocks.size(); ++i) {
      const Block& block = report.blocks[i];
      // A Base64 text of one filler space has length 1, so the note has to be checked as well as
      // the length.
      bool absent = block.length < 0 || block.note.rfind("none", 0) == 0;
      out += Format("%s\n    \"%s\": %s", i ? "," : "", block.name,
                    absent ? "null" : std::to_string(block.length).c_str());
    }
    out += "\n  }";
  }
  out += ",\n  \"files\": [";
  for (size_t i = 0; i < report.files.size(); ++i) {
    const WrittenFile& file = report.files[i];
    out += Format("%s\n    {\"path\": %s, \"bytes\": %llu, \"content\": %s}", i ? "," : "",
                  JsonString(ToUtf8(file.path)).c_str(),
                  static_cast<unsigned long long>(file.bytes), JsonString(file.content).c_str());
  }
  out += "\n  ]\n}\n";
  Print(out);
}

std::string MarkdownCell(const char* text) {
  std::string cell;
  // A bare pipe would end the table cell, so "a|b" becomes "a\|b".
  for (const char* p = text; *p; ++p) cell += *p == '|' ? std::string("\\|") : std::string(1, *p);
  return cell;
}

void PrintCodes() {
  Print("| Export | Result | Meaning | Remedy |\n|---|---|---|---|\n");
  for (const ResultCode& row : kResultCodes) {
    // kAnyOtherCode is a marker for the catch-all row, not a result, so its number is not shown.
    std::string code = row.code == kAnyOtherCode ? "other" : std::to_string(row.code);
    Print(Format("| %s | %s | %s | %s |\n", MarkdownCell(row.exports).c_str(), code.c_str(),
                 MarkdownCell(row.meaning).c_str(), MarkdownCell(row.remedy).c_str()));
  }
}

}  // namespace

// Exits with 0 when the card was read or the codes were printed, 1 when the read did not succeed,
// and 2 when the arguments or the sample card were refused before any reader call.
int main() {
  // Print writes raw UTF-8 bytes, which the console would otherwise show in its own code page.
  SetConsoleOutputCP(CP_UTF8);
  Options options;
  if (!ParseOptions(options)) {
    Print(kUsage);
    return 2;
  }
  if (options.codes) {
    PrintCodes();
    return 0;
  }
  // The sample card has to be in place before Run opens the port and looks for a card.
  if (!options.card.empty() && PutSampleCard(options.card).empty()) {
    Print("no card fixture '" + ToUtf8(options.card) + "' (looked in " + ToUtf8(LibraryFolder()) +
          "\\cards)\n");
    return 2;
  }
  Report report = Run(options);
  if (options.json) {
    PrintJson(report);
  } else {
    PrintText(report);
  }
  std::fflush(stdout);
  return report.read ? 0 : 1;
}
