/*
 * Builds a scratch folder from the chosen library builds, loads the copy of libidmod.so in it and
 * hands out its exports. The constructor fills the folder; settings, cards and options then go in
 * as files, and the module's trace is read back from there. Load has to come before any export is
 * looked up, since Symbol throws without a loaded library. The destructor unloads the library
 * before it deletes the folder.
 */
#include "LinuxLibraryFolder.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "SimulatedReaderSettings.h"
#include "core/text/Utf8.h"

namespace fs = std::filesystem;

namespace idmod::test {

namespace {

// glib's type system and fontconfig, which the faces bring into libidmod.so, allocate for the life
// of the process when they load; a dlclose that unloaded them with the library would make
// LeakSanitizer report what they keep. libjpeg-turbo keeps its SIMD choice in thread-local
// storage, which LeakSanitizer's scan at exit trips over once the library is gone. The test
// process keeps them loaded, as a host that draws with them itself would.
void KeepFaceLibrariesLoaded() {
  // The initialiser of a function-local static runs once, so later folders skip the loop.
  static const bool kept = [] {
    for (const char* name : {"libglib-2.0.so.0", "libgobject-2.0.so.0", "libfontconfig.so.1",
                             "libfreetype.so.6", "libharfbuzz.so.0", "libpango-1.0.so.0",
                             "libpangoft2-1.0.so.0", "libcairo.so.2", "libpangocairo-1.0.so.0",
                             "libjpeg.so.62"}) {
      // RTLD_NODELETE outlasts any later dlclose, so the handle need not be kept. A library that
      // cannot be opened is passed over.
      dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
    return true;
  }();
  (void)kept;
}

}  // namespace

LinuxLibraryFolder::LinuxLibraryFolder(const FolderSetup& setup)
    : LinuxLibraryFolder(std::string(), setup) {}

LinuxLibraryFolder::LinuxLibraryFolder(const std::string& name, const FolderSetup& setup) {
  KeepFaceLibrariesLoaded();
  static std::atomic<int> counter{0};
  const fs::path root = fs::path(IDMOD_NATIVE_BIN).parent_path() / "test-scratch";
  // The process id keeps test processes that run side by side apart, the counter the folders
  // within one: process 4242 starts with lib-4242-1.
  base_ = (root / ("lib-" + std::to_string(getpid()) + "-" + std::to_string(++counter))).string();
  // With the name "a/b" the library sits in base_/a/b. The destructor removes base_, so the levels
  // in between go too.
  path_ = name.empty() ? base_ : base_ + "/" + name;
  // Process ids recur, so a run that was killed may have left a folder of this name.
  fs::remove_all(base_);
  fs::create_directories(fs::path(path_) / "cards");
  const auto copy = [&](const std::string& built, const char* as) {
    if (built.empty()) return;
    fs::copy_file(fs::path(IDMOD_NATIVE_BIN) / built, fs::path(path_) / as,
                  fs::copy_options::overwrite_existing);
  };
  copy(setup.library, "libidmod.so");
  copy(setup.usbLibrary, "libsdtapi_U.so");
  copy(setup.serialLibrary, "libsdtapi_D.so");
  copy(setup.photoLibrary, "libWltRS.so");
}

LinuxLibraryFolder::~LinuxLibraryFolder() {
  Unload();
  // The overload with an error code does not throw for a failed removal, which would end the
  // process if it left a destructor.
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

void LinuxLibraryFolder::Load() {
  // A second dlopen would raise the reference count, and the one dlclose in Unload would then
  // leave the library loaded.
  if (library_ != nullptr) return;
  library_ = dlopen(File("libidmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) throw std::runtime_error(dlerror());
}

void LinuxLibraryFolder::Unload() {
  if (library_ != nullptr) dlclose(library_);
  // The null lets the destructor call Unload again after a test has, and lets Load open the
  // library afresh.
  library_ = nullptr;
}

void* LinuxLibraryFolder::Symbol(const char* name) const {
  // glibc takes a null handle as RTLD_DEFAULT and would search the whole process, so an unloaded
  // library is caught first.
  void* symbol = library_ ? dlsym(library_, name) : nullptr;
  if (symbol == nullptr) throw std::runtime_error(std::string("no export ") + name);
  return symbol;
}

void LinuxLibraryFolder::SetSetting(const char* section, const char* key, const char* value) {
  sim::WriteSimulatedReaderSetting(File("sdtapi.ini"), section, key, value);
}

void LinuxLibraryFolder::PutSampleCard(const std::string& name) {
  fs::copy_file(SampleCardPath(name), fs::path(path_) / "cards" / (name + ".card"),
                fs::copy_options::overwrite_existing);
  SetSetting("Card", "File", ("cards/" + name + ".card").c_str());
  SetSetting("Card", "Present", "1");
}

void LinuxLibraryFolder::RemoveCard() { SetSetting("Card", "Present", "0"); }

void LinuxLibraryFolder::TraceCalls() { SetSetting("Trace", "File", "calls.trace"); }

std::vector<ModuleCall> LinuxLibraryFolder::CallsTo(const std::string& entry) const {
  std::vector<ModuleCall> calls;
  std::ifstream trace(File("calls.trace"));
  std::string line;
  while (std::getline(trace, line)) {
    std::vector<std::string> parts;
    std::stringstream fields(line);
    std::string part;
    while (std::getline(fields, part, '\t')) parts.push_back(part);
    // The size check also keeps begin() + 2 in range below; a line of exactly two fields gives a
    // call with empty args.
    if (parts.size() < 2 || parts[1] != entry) continue;
    calls.push_back({parts[0], parts[1], std::vector<std::string>(parts.begin() + 2, parts.end())});
  }
  return calls;
}

void LinuxLibraryFolder::WriteOptions(const std::string& text) {
  std::ofstream(File("Idmod.ini"), std::ios::binary) << text;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

bool FileExists(const std::string& path) { return fs::exists(path); }

std::string SampleCardPath(const std::string& name) {
  return std::string(IDMOD_SAMPLE_CARDS) + "/" + name + ".card";
}

std::string SampleCardValue(const std::string& name, const std::string& key) {
  std::ifstream description(std::string(IDMOD_SAMPLE_CARDS) + "/" + name + ".txt");
  std::string line;
  while (std::getline(description, line)) {
    const size_t equals = line.find(" = ");
    // The first " = " ends the key, so the line "a = b = c" gives "b = c" for the key "a".
    if (equals != std::string::npos && line.compare(0, equals, key) == 0 && equals == key.size()) {
      return line.substr(equals + 3);
    }
  }
  return std::string();
}

std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

}  // namespace idmod::test
