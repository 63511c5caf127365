// The Linux side of the export suite's host: dlopen, the locale's character set through iconv,
// mmap'd pages.
#include <dlfcn.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "ExportsHost.h"
#include "ExportsPlatform.h"
#include "SimulatedReaderSettings.h"

namespace idmod::exports {
namespace platform {

fs::path BuildBinFolder() { return fs::path(IDMOD_TEST_BIN); }

int ProcessId() { return static_cast<int>(getpid()); }

// glib's type system and fontconfig, which the faces bring into libidmod.so, allocate for the life
// of the process when they load; a dlclose that unloaded them with the library would make
// LeakSanitizer report what they keep. The test process keeps them loaded, as a host that draws
// with them itself would.
void PrepareProcess() {
  for (const char* name : {"libglib-2.0.so.0", "libgobject-2.0.so.0", "libfontconfig.so.1",
                           "libfreetype.so.6", "libharfbuzz.so.0", "libpango-1.0.so.0",
                           "libpangoft2-1.0.so.0", "libcairo.so.2", "libpangocairo-1.0.so.0"}) {
    dlopen(name, RTLD_NOW | RTLD_NODELETE);
  }
}

void* OpenLibrary(const fs::path& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }

std::string LibraryError() {
  const char* error = dlerror();
  return error ? error : "";
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

std::optional<std::string> GetVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

char* MapPages(size_t bytes) {
  return static_cast<char*>(
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
}

void ProtectPages(char* at, size_t bytes, int access) {
  const int protection = access == static_cast<int>(Access::kReadWrite) ? PROT_READ | PROT_WRITE
                         : access == static_cast<int>(Access::kReadOnly) ? PROT_READ
                                                                          : PROT_NONE;
  mprotect(at, bytes, protection);
}

void UnmapPages(char* at, size_t bytes) { munmap(at, bytes); }

void RemoveTree(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void SetUserTempFolder(const fs::path& folder) { setenv("TMPDIR", folder.c_str(), 1); }

bool WriteReaderSetting(const fs::path& folder, const char* section, const char* key,
                        const char* value) {
  return sim::WriteSimulatedReaderSetting((folder / "sdtapi.ini").string(), section, key, value);
}

}  // namespace platform

const char kLogLineEnd[] = "\n";

const bool kModuleTracesUnload = false;

std::string HostPath(const fs::path& path) { return path.string(); }

fs::path LongPath(const fs::path& path) { return path; }

std::string LibraryFile(const std::string& name) { return "lib" + name + ".so"; }

std::string LibraryOwnFile() { return "libidmod.so"; }

std::string HostEightBit(const std::u16string& text, bool gbk) {
  const std::string utf8 = Utf8(text);
  iconv_t descriptor = iconv_open(gbk ? "GBK" : nl_langinfo(CODESET), "UTF-8");
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out(utf8.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t left = utf8.size();
  char* to = out.data();
  size_t room = out.size();
  iconv(descriptor, &in, &left, &to, &room);
  iconv_close(descriptor);
  out.resize(out.size() - room);
  return out;
}

HostCharacterSet::HostCharacterSet() : previous_(std::setlocale(LC_ALL, nullptr)) {
  std::setlocale(LC_ALL, "C.UTF-8");
}

HostCharacterSet::~HostCharacterSet() { std::setlocale(LC_ALL, previous_.c_str()); }

void SetVariable(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace idmod::exports
