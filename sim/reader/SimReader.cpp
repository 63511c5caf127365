// The simulated reader-module library: the SDT_ entry points of a reader
// vendor's module, serving the card that "sdtapi.ini" beside this file names.
// One source, built as sdtapi_U.dll and sdtapi_D.dll (and test variants that
// lack some entry points). Everything it does is steered by the settings
// file, re-read whenever it changes, so a person or a test can put a card on
// the reader, take it away, force any entry point's result, follow every
// call in a trace file, and give it the conditions of the field: slow
// answers, a card pulled mid-read, a pulled cable, failing radio reads, and
// calls that hang or crash. Each call looks at the settings file once, as it
// begins (and again after each wait it makes), so a change made between two
// calls is seen by the second.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "CardFixtureFile.h"
#include "SimulatedReaderSettings.h"
#include "SimulatedRuntime.h"
#include "core/text/ProfileText.h"
#include "core/text/Utf8.h"

using namespace idmod::sim;

namespace {

using idmod::sim::CardFixture;

constexpr int kSuccess = 144;
constexpr int kFindSuccess = 159;
constexpr int kNoCard = 128;        // find: no card in the field
constexpr int kSelectFailed = 129;  // select: no card to select
constexpr int kNoFingerprint = 33;  // the card holds no fingerprint block
constexpr int kNoAppendedMessage = 145;
constexpr int kBadArgument = 33;
constexpr int kNoReaderOnPort = 1;      // open: nothing answers on the port
constexpr int kReaderNotAnswering = 2;  // the port is open but the reader answers no more
// A call told to hang gives up after this long, so a forgotten setting never blocks a host for
// good.
constexpr uint64_t kHangLimitMs = 10 * 60 * 1000;

// A file's modification time and size, as the settings' change check compares them.
struct FileStampValue {
  uint64_t time = 0;
  uint64_t size = 0;
};

// Tests for equality, not order, so a file replaced by one with an older time also counts as
// changed.
bool SameTime(const FileStampValue& a, const FileStampValue& b) { return a.time == b.time; }

struct Settings {
  FileStampValue iniStamp{};
  bool iniMissing = false;
  bool loaded = false;
  std::wstring fixturePath;
  FileStampValue fixtureStamp{};
  bool present = false;
  int position = -1;  // -1: 1 with a card on the reader, 0 without
  std::string samId = "05.01-20261222-0000001-2026122201";
  std::wstring tracePath;
  bool everyPortHasReader = true;
  std::vector<int> readerPorts;  // [Module] Ports, when given
  CardFixture card;
  bool cardValid = false;
  std::vector<std::pair<std::string, int>> forced;  // [Results] entries
  std::vector<std::pair<std::string, int>> delays;  // [Timing] entries, milliseconds
  // [Faults]
  std::string removeCardAfter;
  bool unplugged = false;
  double failRate = 0;
  std::wstring failSeed;  // empty: a seed of its own each time the settings change
  std::string hangIn;
  std::string crashIn;
};

Settings g_settings;

// What the faults have done since the card was placed: a card taken away by RemoveCardAfter
// stays away until the card settings or the fault key change.
struct Placement {
  std::wstring key;
  bool removed = false;
};

Placement g_placement;
uint64_t g_failState = 0;  // the random draws of FailRate

#if defined(_WIN32)
// Set in DllMain before anything is traced. With a null handle GetModuleFileNameW would name the
// host program, and the settings would be looked for in its folder.
HMODULE g_module = nullptr;

// The module's own file name, however deep the install folder is.
std::wstring ModulePath() {
  std::vector<wchar_t> path(MAX_PATH);
  DWORD length = 0;
  // A return value equal to the buffer size means the path was cut off, so the buffer doubles from
  // 260 characters and the call is repeated. Growth stops once the size reaches 32768; a path
  // still cut off then gives an empty string.
  while ((length = GetModuleFileNameW(g_module, path.data(), DWORD(path.size()))) == path.size() &&
         path.size() < 32768) {
    path.resize(path.size() * 2);
  }
  return std::wstring(path.data(), length < path.size() ? length : 0);
}

// Accepts a drive letter with a colon or a leading double backslash. A path with a single leading
// backslash counts as relative.
bool IsAbsolute(const std::wstring& path) {
  return path.size() > 1 && (path[1] == L':' || (path[0] == L'\\' && path[1] == L'\\'));
}

constexpr wchar_t kSeparator[] = L"\\";

const std::wstring& IniPath();

std::string Narrow(const std::wstring& text, UINT codePage) {
  char narrow[1024] = {};
  // The size passed is one less than the array's, so the last byte stays zero and the text is
  // terminated.
  WideCharToMultiByte(codePage, 0, text.c_str(), -1, narrow, sizeof narrow - 1, nullptr, nullptr);
  return narrow;
}

// On failure the stamp is left as it was.
bool FileStamp(const std::wstring& path, FileStampValue& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  stamp.time =
      (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  stamp.size = data.nFileSizeLow;
  return true;
}

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes) {
  // Sharing for reading and writing lets the fixture be opened while another process has it open
  // for writing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, nullptr);
  bytes.assign(size, 0);
  DWORD got = 0;
  // An empty file is a success with no bytes; otherwise a short read counts as a failure.
  bool ok = size == 0 || (ReadFile(file, bytes.data(), size, &got, nullptr) && got == size);
  CloseHandle(file);
  return ok;
}

void AppendToFile(const std::wstring& path, const std::string& line) {
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

void SleepFor(uint64_t ms) { Sleep(static_cast<DWORD>(ms)); }
uint64_t NowMs() { return GetTickCount64(); }
uint64_t FreshSeed() { return GetTickCount64() ^ (uint64_t{GetCurrentProcessId()} << 32); }
std::string Plain(const std::wstring& text) { return Narrow(text, CP_UTF8); }

// A settings file without a byte-order mark is in the ANSI code page, as the profile functions
// read it.
std::string EightBitText(std::string_view bytes) {
  if (bytes.empty()) return std::string();
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                         nullptr, 0);
  std::wstring wide(length > 0 ? static_cast<size_t>(length) : 0, L'\0');
  if (length > 0) {
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        length);
  }
  return idmod::WideToUtf8(wide);
}
#else
// Paths are kept as wide text, as on Windows; on Linux the simulated module takes them as UTF-8.
std::string Utf8(const std::wstring& text) { return idmod::WideToUtf8(text); }
std::wstring Wide(const std::string& text) { return idmod::Utf8ToWide(text); }

std::wstring ModulePath() {
  Dl_info info{};
  // Looking up the address of a function in this library finds the library's own file rather than
  // the host program's.
  if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return std::wstring();
  }
  // Resolves symbolic links, so the settings file is looked for beside the real library file, not
  // beside a link to it. If that fails, the loader's name is used as it is.
  char* real = realpath(info.dli_fname, nullptr);
  std::wstring path = Wide(real != nullptr ? real : info.dli_fname);
  std::free(real);
  return path;
}

bool IsAbsolute(const std::wstring& path) { return !path.empty() && path[0] == L'/'; }

constexpr wchar_t kSeparator[] = L"/";

const std::wstring& IniPath();

bool FileStamp(const std::wstring& path, FileStampValue& stamp) {
  struct stat info {};
  if (stat(Utf8(path).c_str(), &info) != 0) return false;
  // Whole seconds and nanoseconds are joined into one count, so two writes within the same second
  // can still be told apart.
  stamp.time = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
               static_cast<uint64_t>(info.st_mtim.tv_nsec);
  stamp.size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(Utf8(path).c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  uint8_t buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

void AppendToFile(const std::wstring& path, const std::string& line) {
  const int file = open(Utf8(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (file < 0) return;
  if (write(file, line.data(), line.size()) < 0) {
    // A trace line that cannot be written is lost; the call goes on.
  }
  close(file);
}

void SleepFor(uint64_t ms) {
  timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint64_t FreshSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32);
}

std::string Plain(const std::wstring& text) { return Utf8(text); }

std::string EightBitText(std::string_view bytes) { return std::string(bytes); }
#endif

// The settings file's text, read once for all the look-ups of one change; false when it cannot
// be read.
bool SettingsText(std::string& text) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(IniPath(), bytes)) return false;
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!idmod::ProfileTextFromMarkedBytes(raw, text)) text = EightBitText(raw);
  return true;
}

// How many milliseconds a settings file that was there may be away before it counts as gone.
constexpr int kSettingsAwayMs = 50;

// The settings file's stamp (and, given `text`, its text); false when there is none. Under wine a
// file replaced by a rename is away for a moment (the old one is removed before the new one takes
// its name), so a file that was there counts as gone only when it stays away.
bool LookAtSettingsFile(bool wasThere, FileStampValue& stamp, std::string* text) {
  for (int look = 0;; ++look) {
    if (FileStamp(IniPath(), stamp) && (text == nullptr || SettingsText(*text))) return true;
    if (!wasThere || look == kSettingsAwayMs) return false;
    SleepFor(1);
  }
}

std::wstring ReadIniString(const std::string& text, const wchar_t* section, const wchar_t* key,
                           const wchar_t* fallback) {
  std::string value;
  if (!idmod::ProfileValue(text, idmod::WideToUtf8(section), idmod::WideToUtf8(key), value)) {
    return fallback;
  }
  return idmod::Utf8ToWide(value);
}

// As GetPrivateProfileInt: the fallback for a missing or empty value, else its leading number.
int ReadIniInt(const std::string& text, const wchar_t* section, const wchar_t* key, int fallback) {
  const std::wstring value = ReadIniString(text, section, key, L"");
  if (value.empty()) return fallback;
  return static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
}

std::vector<std::pair<std::string, int>> ReadIniNumbers(const std::string& text,
                                                        const wchar_t* name) {
  std::vector<std::pair<std::string, int>> results;
  for (const auto& [key, value] : idmod::ProfileSection(text, idmod::WideToUtf8(name))) {
    results.emplace_back(key, std::atoi(value.c_str()));
  }
  return results;
}

// The module's file, its folder and its settings file do not move while it is loaded: learnt once,
// as it loads.
struct ModuleFiles {
  std::wstring folder;
  std::wstring flavour;  // the module's file name
  std::wstring settings;
};

ModuleFiles g_files;

void LearnModuleFiles() {
  const std::wstring path = ModulePath();
  const size_t cut = path.find_last_of(L"\\/");
  g_files.folder = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
  g_files.flavour = cut == std::wstring::npos ? path : path.substr(cut + 1);
  g_files.settings = idmod::sim::SettingsFilePath(g_files.folder);
}

const std::wstring& Flavour() { return g_files.flavour; }

const std::wstring& IniPath() { return g_files.settings; }

std::wstring Resolve(const std::wstring& path) {
  if (path.empty()) return path;
  return IsAbsolute(path) ? path : g_files.folder + kSeparator + path;
}

// "0.25" as a fraction from 0 to 1, whatever the locale says a decimal point is.
double Fraction(const std::wstring& text) {
  double value = 0;
  double scale = 0;
  for (const wchar_t c : text) {
    if (c == L'.' && scale == 0) {
      scale = 1;
    } else if (c >= L'0' && c <= L'9') {
      if (scale == 0) {
        value = value * 10 + (c - L'0');
      } else {
        scale /= 10;
        value += (c - L'0') * scale;
      }
    } else if (c != L' ') {
      break;
    }
  }
  return value < 0 ? 0 : value > 1 ? 1 : value;
}

uint64_t NextDraw() {
  g_failState += 0x9E3779B97F4A7C15u;
  uint64_t z = g_failState;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

void ReadFieldConditions(const std::string& text, Settings& s) {
  s.delays = ReadIniNumbers(text, kTimingSection);
  const std::wstring removeAfter = ReadIniString(text, kFaultsSection, kRemoveCardAfterKey, L"");
  s.removeCardAfter = Plain(removeAfter);
  s.unplugged = ReadIniInt(text, kFaultsSection, kUnpluggedKey, 0) != 0;
  const std::wstring rate = ReadIniString(text, kFaultsSection, kFailRateKey, L"");
  const std::wstring seed = ReadIniString(text, kFaultsSection, kFailSeedKey, L"");
  // A new rate or seed starts the draws afresh, so a seeded run repeats from the moment it is set.
  if (Fraction(rate) != s.failRate || seed != s.failSeed) {
    g_failState = seed.empty() ? FreshSeed()
                               : static_cast<uint64_t>(std::wcstoull(seed.c_str(), nullptr, 10));
  }
  s.failRate = Fraction(rate);
  s.failSeed = seed;
  s.hangIn = Plain(ReadIniString(text, kFaultsSection, kHangInKey, L""));
  s.crashIn = Plain(ReadIniString(text, kFaultsSection, kCrashInKey, L""));
  std::wstring placement = s.fixturePath + L"|" + (s.present ? L"1" : L"0") + L"|" +
                           std::to_wstring(s.fixtureStamp.time) + L"|" + removeAfter;
  if (placement != g_placement.key) g_placement = Placement{placement, false};
}

// Re-reads the settings (and the card fixture) when either file has changed: once as a call
// begins, and after each wait within it.
Settings& RefreshSettings() {
  Settings& s = g_settings;
  FileStampValue stamp{};
  const bool wasThere = s.loaded && !s.iniMissing;
  bool iniExists = LookAtSettingsFile(wasThere, stamp, nullptr);
  FileStampValue fixtureStamp{};
  bool fixtureChanged = s.loaded && !s.fixturePath.empty() &&
                        FileStamp(s.fixturePath, fixtureStamp) &&
                        !SameTime(fixtureStamp, s.fixtureStamp);
  if (s.loaded && !fixtureChanged &&
      (iniExists ? (!s.iniMissing && SameTime(stamp, s.iniStamp) && stamp.size == s.iniStamp.size)
                 : s.iniMissing)) {
    return s;
  }
  // The text is read after the stamp, so a change made in between is seen again at the next look.
  std::string text;
  iniExists = iniExists && LookAtSettingsFile(wasThere, stamp, &text);
  s.loaded = true;
  s.iniStamp = stamp;
  s.iniMissing = !iniExists;
  s.fixturePath = Resolve(ReadIniString(text, kCardSection, kCardFileKey, L""));
  s.present = ReadIniInt(text, kCardSection, kCardPresentKey, 1) != 0;
  s.position = ReadIniInt(text, kCardSection, kCardPositionKey, -1);
  std::wstring samId = ReadIniString(text, kModuleSection, kSamIdKey, L"");
  if (!samId.empty()) {
#if defined(_WIN32)
    s.samId = Narrow(samId, CP_ACP).substr(0, 255);
#else
    s.samId = Utf8(samId).substr(0, 255);
#endif
  }
  s.tracePath = Resolve(ReadIniString(text, kTraceSection, kTraceFileKey, L""));
  // A fallback no port list can hold tells a missing key from an empty one.
  const std::wstring ports = ReadIniString(text, kModuleSection, kReaderPortsKey, L"-");
  s.everyPortHasReader = ports == L"-";
  s.readerPorts.clear();
  for (const wchar_t* p = ports.c_str(); !s.everyPortHasReader && *p != L'\0';) {
    wchar_t* end = nullptr;
    const long port = wcstol(p, &end, 10);
    if (end == p) {
      ++p;
      continue;
    }
    s.readerPorts.push_back(static_cast<int>(port));
    p = end;
  }
  s.forced = ReadIniNumbers(text, kResultsSection);
  s.cardValid = false;
  s.card = CardFixture{};
  std::vector<uint8_t> bytes;
  if (!s.fixturePath.empty() && ReadWholeFile(s.fixturePath, bytes)) {
    FileStamp(s.fixturePath, s.fixtureStamp);
    s.cardValid = idmod::sim::ParseCardFixture(bytes, s.card) && s.card.text.size() == 256;
  }
  ReadFieldConditions(text, s);
  return s;
}

// The settings as the current call last found them.
Settings& CurrentSettings() { return g_settings.loaded ? g_settings : RefreshSettings(); }

bool ReaderOnPort(int port) {
  const Settings& s = CurrentSettings();
  if (s.everyPortHasReader) return true;
  for (int withReader : s.readerPorts) {
    if (withReader == port) return true;
  }
  return false;
}

bool CardOnReader() {
  Settings& s = CurrentSettings();
  return s.present && s.cardValid && !g_placement.removed;
}

bool Unplugged() { return CurrentSettings().unplugged; }

// A card call that the radio loses, as often as FailRate says; the module then reports it as it
// reports a card that is not there.
bool RadioFails() {
  const double rate = CurrentSettings().failRate;
  if (rate <= 0) return false;
  return static_cast<double>(NextDraw() >> 11) * (1.0 / 9007199254740992.0) < rate;
}

// The card calls: they fail with no card on the reader, and now and then on the radio.
bool CardAnswers() { return CardOnReader() && !RadioFails(); }

// A write into the first page, which nothing maps, through an address the compiler cannot see:
// the fault is the processor's, as a vendor module's would be, not a sanitizer's report.
#if defined(__GNUC__) && !defined(_WIN32)
__attribute__((no_sanitize("address", "undefined")))
#endif
void Crash() {
  volatile uintptr_t nowhere = 16;
  *reinterpret_cast<volatile int*>(nowhere) = 1;
}

// What the field makes of one call before and after it does its own work: the time it takes, a
// hang, a crash, and the card leaving as it returns.
class FieldCall {
 public:
  explicit FieldCall(const char* entry) : entry_(entry) {
    for (const auto& [name, ms] : CurrentSettings().delays) {
      if (name == entry && ms > 0) {
        SleepFor(static_cast<uint64_t>(ms));
        RefreshSettings();
        break;
      }
    }
    const uint64_t start = NowMs();
    while (CurrentSettings().hangIn == entry && NowMs() - start < kHangLimitMs) {
      SleepFor(20);
      RefreshSettings();
    }
    if (CurrentSettings().crashIn == entry) Crash();
  }
  ~FieldCall() {
    if (CurrentSettings().removeCardAfter == entry_) g_placement.removed = true;
  }
  FieldCall(const FieldCall&) = delete;
  FieldCall& operator=(const FieldCall&) = delete;

 private:
  const char* entry_;
};

// Every entry point begins here, so this is where a call looks at the settings file.
void Trace(const char* entry, const std::string& args) {
  Settings& s = RefreshSettings();
  if (s.tracePath.empty()) return;
#if defined(_WIN32)
  const std::string flavour = Narrow(Flavour(), CP_UTF8).substr(0, 63);
#else
  const std::string flavour = Utf8(Flavour());
#endif
  std::string line = flavour + "\t" + entry + (args.empty() ? "" : "\t" + args) + "\n";
  AppendToFile(s.tracePath, line);
}

// Reads n bytes of the caller's buffer as it was passed in, so the buffer must hold that many even
// where the call only writes to it.
std::string Hex(const unsigned char* bytes, size_t n) {
  if (bytes == nullptr) return "null";
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string Args(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) {
    // Adds the tab only once there is text, so an empty first part leaves no leading tab.
    if (!out.empty()) out += "\t";
    out += part;
  }
  return out;
}

std::string Num(long long v) { return std::to_string(v); }
// Shows the length as the caller passed it, since tracing comes before the entry point overwrites
// it.
std::string Len(const unsigned int* p) { return p ? "len=" + std::to_string(*p) : "len=null"; }

// A result forced by [Results] in the settings, if any.
bool Forced(const char* entry, int& result) {
  // Names must match exactly, and with duplicates the first entry wins. When nothing matches,
  // result stays unset, so callers may use it only after a true return.
  for (const auto& [name, value] : CurrentSettings().forced) {
    if (name == entry) {
      result = value;
      return true;
    }
  }
  return false;
}

void CopyPadded(unsigned char* dest, size_t capacity, const std::vector<uint8_t>& source) {
  if (dest == nullptr) return;
  std::memset(dest, 0, capacity);
  // A card without a photo or fingerprint has an empty block, whose data() may be null.
  if (source.empty()) return;
  std::memcpy(dest, source.data(), source.size() < capacity ? source.size() : capacity);
}

}  // namespace

// Exported under their plain names through the .def file of each build (Windows) or its
// version script (Linux).
#if defined(_WIN32)
#define SIM_EXPORT extern "C" int __stdcall
#else
#define SIM_EXPORT extern "C" __attribute__((visibility("default"))) int
#endif

SIM_EXPORT SDT_OpenPort(int port) {
  Trace("SDT_OpenPort", Num(port));
  FieldCall call("SDT_OpenPort");
  if (Unplugged() || !ReaderOnPort(port)) return kNoReaderOnPort;
  int forced;
  return Forced("SDT_OpenPort", forced) ? forced : kSuccess;
}

SIM_EXPORT SDT_ClosePort(int port) {
  Trace("SDT_ClosePort", Num(port));
  FieldCall call("SDT_ClosePort");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  return Forced("SDT_ClosePort", forced) ? forced : kSuccess;
}

SIM_EXPORT SDT_GetSAMStatus(int port, int ifOpen) {
  Trace("SDT_GetSAMStatus", Args({Num(port), Num(ifOpen)}));
  FieldCall call("SDT_GetSAMStatus");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  return Forced("SDT_GetSAMStatus", forced) ? forced : kSuccess;
}

SIM_EXPORT SDT_StartFindIDCard(int port, unsigned char* manageInfo, int ifOpen) {
  Trace("SDT_StartFindIDCard", Args({Num(port), Hex(manageInfo, 4), Num(ifOpen)}));
  FieldCall call("SDT_StartFindIDCard");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  if (Forced("SDT_StartFindIDCard", forced)) return forced;
  if (!CardAnswers()) return kNoCard;
  if (manageInfo) std::memset(manageInfo, 0, 4);
  return kFindSuccess;
}

SIM_EXPORT SDT_SelectIDCard(int port, unsigned char* manageInfo, int ifOpen) {
  Trace("SDT_SelectIDCard", Args({Num(port), Hex(manageInfo, 8), Num(ifOpen)}));
  FieldCall call("SDT_SelectIDCard");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  if (Forced("SDT_SelectIDCard", forced)) return forced;
  if (!CardAnswers()) return kSelectFailed;
  if (manageInfo) std::memset(manageInfo, 0x11, 8);
  return kSuccess;
}

SIM_EXPORT SDT_ReadBaseMsg(int port, unsigned char* text, unsigned int* textLength,
                           unsigned char* photo, unsigned int* photoLength, int ifOpen) {
  Trace("SDT_ReadBaseMsg", Args({Num(port), Len(textLength), Len(photoLength), Num(ifOpen)}));
  FieldCall call("SDT_ReadBaseMsg");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  if (Forced("SDT_ReadBaseMsg", forced)) return forced;
  if (!CardAnswers()) return kNoCard;
  const CardFixture& card = CurrentSettings().card;
  CopyPadded(text, 256, card.text);
  CopyPadded(photo, 1024, card.wlt);
  if (textLength) *textLength = 256;
  if (photoLength) *photoLength = 1024;
  return kSuccess;
}

SIM_EXPORT SDT_ReadBaseFPMsg(int port, unsigned char* text, unsigned int* textLength,
                             unsigned char* photo, unsigned int* photoLength,
                             unsigned char* fingerprint, unsigned int* fingerprintLength,
                             int ifOpen) {
  Trace("SDT_ReadBaseFPMsg",
        Args({Num(port), Len(textLength), Len(photoLength), Len(fingerprintLength), Num(ifOpen)}));
  FieldCall call("SDT_ReadBaseFPMsg");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  if (Forced("SDT_ReadBaseFPMsg", forced)) return forced;
  if (!CardAnswers()) return kNoCard;
  const CardFixture& card = CurrentSettings().card;
  if (!card.hasFingerprint) return kNoFingerprint;
  CopyPadded(text, 256, card.text);
  CopyPadded(photo, 1024, card.wlt);
  CopyPadded(fingerprint, 1024, card.fingerprint);
  if (textLength) *textLength = 256;
  if (photoLength) *photoLength = 1024;
  if (fingerprintLength) *fingerprintLength = 1024;
  return kSuccess;
}

SIM_EXPORT SDT_ReadNewAppMsg(int port, unsigned char* message, unsigned int* length, int ifOpen) {
  bool zero = true;
  unsigned int capacity = length ? *length : 0;
  for (unsigned int i = 0; message && i < capacity; ++i) zero = zero && message[i] == 0;
  Trace("SDT_ReadNewAppMsg",
        Args({Num(port), capacity && message ? (zero ? "zeroed" : "dirty") : "none", Len(length),
              Num(ifOpen)}));
  FieldCall call("SDT_ReadNewAppMsg");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  if (Forced("SDT_ReadNewAppMsg", forced)) return forced;
  if (!CardAnswers()) return kNoCard;
  const CardFixture& card = CurrentSettings().card;
  if (card.appendedAddress.empty()) return kNoAppendedMessage;
  size_t n = card.appendedAddress.size() < capacity ? card.appendedAddress.size() : capacity;
  if (message) std::memcpy(message, card.appendedAddress.data(), n);
  if (length) *length = static_cast<unsigned int>(n);
  return kSuccess;
}

SIM_EXPORT SDT_GetSAMID(int port, unsigned char* samId, int ifOpen) {
  Trace("SDT_GetSAMID", Args({Num(port), Num(ifOpen)}));
  FieldCall call("SDT_GetSAMID");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  if (Forced("SDT_GetSAMID", forced)) return forced;
  if (samId) {
    for (int i = 0; i < 16; ++i) samId[i] = static_cast<unsigned char>(i);
  }
  return kSuccess;
}

SIM_EXPORT SDT_GetSAMIDToStr(int port, char* samId, int ifOpen) {
  Trace("SDT_GetSAMIDToStr",
        Args({Num(port), Hex(reinterpret_cast<unsigned char*>(samId), 70), Num(ifOpen)}));
  FieldCall call("SDT_GetSAMIDToStr");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  if (Forced("SDT_GetSAMIDToStr", forced)) return forced;
  const std::string& id = CurrentSettings().samId;
  if (samId) {
    size_t n = id.size() < 69 ? id.size() : 69;
    std::memcpy(samId, id.data(), n);
    samId[n] = 0;
  }
  return kSuccess;
}

SIM_EXPORT SDT_SetMaxRFByte(int port, unsigned char maxByte, int ifOpen) {
  Trace("SDT_SetMaxRFByte", Args({Num(port), Num(maxByte), Num(ifOpen)}));
  FieldCall call("SDT_SetMaxRFByte");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  return Forced("SDT_SetMaxRFByte", forced) ? forced : kSuccess;
}

SIM_EXPORT SDT_SetCOMBaud(int port, unsigned int currentBaud, unsigned int newBaud) {
  Trace("SDT_SetCOMBaud", Args({Num(port), Num(currentBaud), Num(newBaud)}));
  FieldCall call("SDT_SetCOMBaud");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  if (Forced("SDT_SetCOMBaud", forced)) return forced;
  switch (newBaud) {
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
      return kSuccess;
    default:
      return kBadArgument;
  }
}

SIM_EXPORT SDT_CardInPosition(int* position) {
  Trace("SDT_CardInPosition", position ? "in=" + Num(*position) : "null");
  FieldCall call("SDT_CardInPosition");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  if (Forced("SDT_CardInPosition", forced)) return forced;
  Settings& s = CurrentSettings();
  if (position) *position = s.position >= 0 ? s.position : (CardOnReader() ? 1 : 0);
  return kSuccess;
}

SIM_EXPORT SDT_SwitchAntenna(int antenna) {
  Trace("SDT_SwitchAntenna", Num(antenna));
  FieldCall call("SDT_SwitchAntenna");
  if (Unplugged()) return kReaderNotAnswering;
  int forced;
  return Forced("SDT_SwitchAntenna", forced) ? forced : kSuccess;
}

#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
    LearnModuleFiles();
    Trace("ATTACH", Narrow(ModulePath(), CP_UTF8));
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    Trace("DETACH", "");
    idmod::sim::ReleaseCppRuntime();
  }
  return TRUE;
}
#else
// The load is traced; the unload is not, since a destructor cannot tell a dlclose from the exit
// of the process, when the trace file may no longer be written. An object defined after the
// settings is constructed after them.
struct AttachTrace {
  AttachTrace() {
    LearnModuleFiles();
    Trace("ATTACH", Utf8(ModulePath()));
  }
};
const AttachTrace g_attachTrace;
#endif
