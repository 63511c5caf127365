/*
 * Sets up a throwaway installation of the library for a test and drives it through its exports.
 * The constructor copies the chosen builds into a fresh folder, Load opens the library from there,
 * and calls look up names in that handle, so they throw before Load. The simulated reader is
 * steered through files in the same folder: cards and settings go in, and the trace of received
 * calls is parsed on the way out. Further helpers give tests guarded memory, scoped environment
 * variables, sample card data and a temporary folder that lasts for the run.
 */
#include "ExportsHost.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "CardFixtureFile.h"
#include "ExportsPlatform.h"
#include "core/text/Utf8.h"

namespace idmod::exports {

const char* const kSampleCards[8] = {"resident",     "resident-nofp", "resident-longterm",
                                     "foreign-old",  "foreign-new",   "permit-hk",
                                     "permit-macao", "permit-taiwan"};

HostFolder::HostFolder(const HostSetup& setup) {
  // A function-local static runs the preparation once per process, before the first host can load
  // a library, even when hosts are created on several threads.
  static const bool prepared = [] {
    platform::PrepareProcess();
    return true;
  }();
  (void)prepared;
  static std::atomic<int> counter{0};
  const fs::path root = platform::BuildBinFolder().parent_path() / "test-scratch";
  // The process id keeps test processes running at once apart, and the counter keeps hosts within
  // one process apart: the second host of process 4711 gets exports-4711-2.
  base_ = root / ("exports-" + std::to_string(platform::ProcessId()) + "-" +
                  std::to_string(++counter));
  path_ = base_;
  // A folder left by an earlier run of the same process id goes first.
  platform::RemoveTree(base_);
  fs::create_directories(path_ / "cards");
  const auto copy = [&](const std::string& built, const std::string& as) {
    if (built.empty()) return;
    fs::copy_file(platform::BuildBinFolder() / built, path_ / as,
                  fs::copy_options::overwrite_existing);
  };
  copy(LibraryOwnFile(), LibraryOwnFile());
  // Whichever build is chosen takes the fixed run-time name. On Linux, sdtapi-no-openport is
  // copied from libsdtapi-no-openport.so to libsdtapi_U.so.
  copy(setup.usbModule.empty() ? "" : LibraryFile(setup.usbModule), LibraryFile("sdtapi_U"));
  copy(setup.serialModule.empty() ? "" : LibraryFile(setup.serialModule), LibraryFile("sdtapi_D"));
  copy(setup.photoDecoder.empty() ? "" : LibraryFile(setup.photoDecoder), LibraryFile("WltRS"));
}

HostFolder::~HostFolder() {
  // The library goes first because Windows does not delete the file of a loaded DLL.
  Unload();
  platform::RemoveTree(base_);
}

void HostFolder::Load() {
  // A repeated Load opens nothing, so the single close in Unload stays balanced.
  if (library_ != nullptr) return;
  library_ = platform::OpenLibrary(File(LibraryOwnFile()));
  if (library_ == nullptr) throw std::runtime_error("cannot load: " + platform::LibraryError());
}

void HostFolder::Unload() {
  if (library_ != nullptr) platform::CloseLibrary(library_);
  // Clearing the handle makes a second Unload, such as the destructor's, do nothing and lets Load
  // open the library again.
  library_ = nullptr;
}

void* HostFolder::Symbol(const char* name) const {
  // An unloaded library is reported like a missing export. Pointers returned here must not be used
  // after Unload.
  void* symbol = library_ ? platform::FindSymbol(library_, name) : nullptr;
  if (symbol == nullptr) throw std::runtime_error(std::string("no export ") + name);
  return symbol;
}

int HostFolder::Call(const char* name) const {
  return Export<int(IDMOD_CALL*)()>(name)();
}

int HostFolder::Call(const char* name, int argument) const {
  return Export<int(IDMOD_CALL*)(int)>(name)(argument);
}

void HostFolder::ForceResult(const char* entry, int result) {
  SetSetting("Results", entry, std::to_string(result).c_str());
}

void HostFolder::ClearForcedResults() { SetSetting("Results", nullptr, nullptr); }

void HostFolder::SetSetting(const char* section, const char* key, const char* value) {
  if (!platform::WriteReaderSetting(path_, section, key, value)) {
    throw std::runtime_error("cannot write the simulated reader's settings");
  }
}

void HostFolder::PutSampleCard(const std::string& name) {
  // A new file name each time, so the module sees the change at once.
  static std::atomic<int> serial{0};
  const std::string file = "cards/" + name + "-" + std::to_string(++serial) + ".card";
  // This copy throws if the target exists, so the number must be new for each call. It finishes
  // before the settings name the file, so they never point at a partly copied card.
  fs::copy_file(SampleCardPath(name), path_ / file);
  SetSetting("Card", "File", file.c_str());
  SetSetting("Card", "Present", "1");
}

void HostFolder::PutCard(const std::vector<uint8_t>& fixture) {
  static std::atomic<int> serial{0};
  const std::string file = "cards/card-" + std::to_string(++serial) + ".card";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the settings point to it.
  std::ofstream(File(file), std::ios::binary)
      .write(reinterpret_cast<const char*>(fixture.data()), static_cast<std::streamsize>(fixture.size()));
  SetSetting("Card", "File", file.c_str());
  SetSetting("Card", "Present", "1");
}

void HostFolder::RemoveCard() { SetSetting("Card", "Present", "0"); }

void HostFolder::TraceCalls() { SetSetting("Trace", "File", "calls.trace"); }

std::vector<ModuleCall> HostFolder::CallsTo(const std::string& entry) const {
  std::vector<ModuleCall> calls;
  for (ModuleCall& call : Calls()) {
    if (call.entry == entry) calls.push_back(std::move(call));
  }
  return calls;
}

std::vector<ModuleCall> HostFolder::Calls() const {
  std::vector<ModuleCall> calls;
  // With no trace file the loop reads nothing and the result is an empty list.
  std::ifstream trace(File("calls.trace"), std::ios::binary);
  std::string line;
  while (std::getline(trace, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> parts;
    std::stringstream fields(line);
    std::string part;
    while (std::getline(fields, part, '\t')) parts.push_back(part);
    // The first two tab-separated fields are the module and the entry point. Shorter lines are
    // skipped, which also keeps begin() + 2 within the vector.
    if (parts.size() < 2) continue;
    calls.push_back({parts[0], parts[1], std::vector<std::string>(parts.begin() + 2, parts.end())});
  }
  return calls;
}

void HostFolder::ClearCalls() {
  std::error_code ignored;
  fs::remove(File("calls.trace"), ignored);
}

void HostFolder::WriteOptions(const std::string& text) {
  std::ofstream(File("Idmod.ini"), std::ios::binary) << text;
}

std::string HostFolder::LastError(int* moduleCode) const {
  IDMOD_WCHAR text[1024];
  int size = sizeof text;
  int code = 0;
  if (IDMOD_FN(*this, Idmod_GetLastError)(&code, text, &size) != 1) return "<none>";
  if (moduleCode) *moduleCode = code;
  // The size comes back in bytes and includes the terminator: 12 bytes are 6 units, of which 5 are
  // text.
  return Utf8(std::u16string(text, text + (size / 2 - 1)));
}

int HostFolder::SetOption(const std::string& name, const std::string& value) const {
  const std::u16string wideName = Utf16(name);
  const std::u16string wideValue = Utf16(value);
  return IDMOD_FN(*this, Idmod_SetOption)(reinterpret_cast<const IDMOD_WCHAR*>(wideName.c_str()),
                                          reinterpret_cast<const IDMOD_WCHAR*>(wideValue.c_str()));
}

// Only the pointer to the name is kept, so the name must outlive this object; the old value is
// copied.
ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
  if (const auto old = platform::GetVariable(name)) {
    had_ = true;
    old_ = *old;
  }
  SetVariable(name, value);
}

// had_ tells a variable that was unset, which is removed again, from one that was set but empty.
ScopedVariable::~ScopedVariable() { SetVariable(name_, had_ ? old_.c_str() : nullptr); }

HostPages::HostPages(Access first, Access second) : page_(platform::PageSize()) {
  base_ = platform::MapPages(2 * page_);
  // Filled while both pages are still writable; after the protection below, this write could
  // fault.
  std::memset(base_, 0x5A, 2 * page_);
  platform::ProtectPages(base_, page_, static_cast<int>(first));
  platform::ProtectPages(base_ + page_, page_, static_cast<int>(second));
}

HostPages::~HostPages() { platform::UnmapPages(base_, 2 * page_); }

EdgeBuffer::EdgeBuffer(size_t size, uint8_t fill, Access beyond) : size_(size), fill_(fill) {
  const size_t page = platform::PageSize();
  // Rounds up to whole pages and adds one as the guard. With 4096-byte pages and a size of 5000,
  // two pages hold the data, 12288 bytes are mapped, the edge is at 8192 and the data starts at
  // 3192.
  const size_t pages = (size + page - 1) / page;
  mapped_ = (pages + 1) * page;
  base_ = platform::MapPages(mapped_);
  char* edge = base_ + pages * page;
  // Aligning the end leaves the start wherever the size puts it, so As<T> gets an aligned pointer
  // only when the size is a multiple of T's alignment.
  data_ = reinterpret_cast<uint8_t*>(edge - size);
  std::memset(data_, fill, size);
  platform::ProtectPages(edge, page, static_cast<int>(beyond));
}

EdgeBuffer::~EdgeBuffer() { platform::UnmapPages(base_, mapped_); }

bool EdgeBuffer::Untouched() const {
  // A write of the fill value itself goes unnoticed, and an empty buffer counts as untouched.
  return std::all_of(data_, data_ + size_, [this](uint8_t b) { return b == fill_; });
}

std::vector<uint8_t> MinimalCardFixture(char kindByte) {
  sim::CardFixture card;
  card.text.assign(256, 0);
  // A space in each even byte with zero after it makes 128 UTF-16 little-endian spaces. Offset 248
  // is even too, so the kind byte replaces the low half of one unit.
  for (int i = 0; i < 256; i += 2) card.text[i] = ' ';
  card.text[248] = static_cast<uint8_t>(kindByte);
  return sim::SerializeCardFixture(card);
}

std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, the same as an empty file.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

void WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void RemoveFile(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

namespace {

fs::path ScratchTempFolder() {
  return platform::BuildBinFolder().parent_path() / "test-scratch" /
         ("exports-temp-" + std::to_string(platform::ProcessId()));
}

// The library's temp work folder lies in the user's temporary folder: the suite gives it one of
// its own, so that the folder can be inspected and the user's is never touched.
class ScratchTempEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::error_code ignored;
    fs::remove_all(ScratchTempFolder(), ignored);
    fs::create_directories(ScratchTempFolder());
    // Runs before the first test, so a library loaded by a test already sees the redirected
    // folder.
    platform::SetUserTempFolder(ScratchTempFolder());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(ScratchTempFolder(), ignored);
  }
};

// Registered during static initialization, ahead of the test run. GoogleTest takes ownership of
// the object, so nothing here deletes it.
const ::testing::Environment* const kScratchTemp =
    ::testing::AddGlobalTestEnvironment(new ScratchTempEnvironment);

}  // namespace

fs::path TempWorkFile(const std::string& name) {
  return ScratchTempFolder() / "vuzevadiriv" / name;
}

fs::path SampleCardPath(const std::string& name) {
  return fs::path(IDMOD_SAMPLE_CARDS) / (name + ".card");
}

std::string SampleCardValue(const std::string& name, const std::string& key) {
  std::ifstream description(fs::path(IDMOD_SAMPLE_CARDS) / (name + ".txt"), std::ios::binary);
  std::string line;
  while (std::getline(description, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find(" = ");
    // The whole text before the first separator must equal the key. For "EndDate = 20300101" the
    // separator is at 7 and the value starts at 10; a later " = " stays in the value.
    if (equals != std::string::npos && line.compare(0, equals, key) == 0 && equals == key.size()) {
      return line.substr(equals + 3);
    }
  }
  // A missing description file and an absent key both end here, so the caller cannot tell them
  // from an empty value.
  return std::string();
}

std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

std::u16string Utf16(const std::string& utf8) { return Utf8ToUtf16(utf8); }

}  // namespace idmod::exports
