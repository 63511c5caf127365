/*
 * Lays out a folder with the built libraries, the sample cards and the reader's settings, then
 * loads libidmod.so from it and opens the simulated reader. The constructor does the file work and
 * leaves the first failure in problem_, which makes Open refuse to continue. Changing the card
 * means rewriting sdtapi.ini with a later time stamp, while the library stays loaded.
 */
#include "LinuxLibrary.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "CardKinds.h"

namespace idmod::bench {
namespace {

constexpr char kMarker[] = "idmod-bench.folder";
const char* const kBuiltLibraries[] = {"libidmod.so", "libsdtapi_U.so", "libsdtapi_D.so",
                                       "libWltRS.so"};

// lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
// existing.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Because of lstat, a link to a folder is unlinked and not descended into. Contents go before the
// folder, as rmdir removes only empty ones.
void DeleteTree(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    if (DIR* folder = opendir(path.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") DeleteTree(path + "/" + name);
      }
      closedir(folder);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

bool IsEmptyFolder(const std::string& path) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return true;
  bool empty = true;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") empty = false;
  }
  closedir(folder);
  return empty;
}

// For "/a/b/c" this makes /a, then /a/b, then the whole path; starting at 1 skips the root slash.
// Results are ignored since parents often exist already, and the constructor's marker write
// reveals a real failure.
void CreateFolders(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    mkdir(path.substr(0, at).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  // Inserting no characters sets the stream's fail bit, so an empty source file is reported as a
  // failed copy.
  out << in.rdbuf();
  return static_cast<bool>(out);
}

// "out" started from /tmp becomes "/tmp/out", so the folder's path no longer depends on the
// working directory.
std::string FullPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[PATH_MAX] = {};
  if (getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

}  // namespace

std::string ExecutableFolder() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminator, so the returned length sets the end; a failure gives an empty
  // string.
  const std::string self(path, length > 0 ? static_cast<size_t>(length) : 0);
  return self.substr(0, self.find_last_of('/'));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteReaderSettings(const std::string& folder, const char* sample) {
  const std::string path = folder + "/sdtapi.ini";
  {
    // The inner block closes the file before its time is set; a later flush would move the stamp
    // again.
    std::ofstream settings(path, std::ios::trunc);
    settings << "[Card]\nFile=cards/" << sample << ".card\nPresent=1\n";
  }
  // The module reads its settings again when their time stamp moves: each write moves it on,
  // even two writes within one tick of the file system's clock.
  static timespec last{};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // If the clock has not passed the last stamp, one millisecond is added to that stamp. From 5 s
  // and 999500000 ns the sum is 1000500000 ns, which carries over to 6 s and 500000 ns.
  if (now.tv_sec < last.tv_sec || (now.tv_sec == last.tv_sec && now.tv_nsec <= last.tv_nsec)) {
    now = last;
    now.tv_nsec += 1000000;
    if (now.tv_nsec >= 1000000000) {
      now.tv_nsec -= 1000000000;
      ++now.tv_sec;
    }
  }
  last = now;
  const timespec times[2] = {now, now};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

LinuxLibrary::LinuxLibrary(const std::string& folder, const std::string& samplesFolder)
    : folder_(FullPath(folder)) {
  // Only a folder this host laid out before is cleared: the path comes from the command line.
  if (Exists(folder_) && !IsEmptyFolder(folder_) && !Exists(File(kMarker))) {
    problem_ = folder_ + " exists and was not laid out by idmod_bench_linux";
    return;
  }
  DeleteTree(folder_);
  CreateFolders(folder_);
  // Written before anything is copied, so a folder left half filled by a failed copy is still
  // recognised and cleared next time.
  if (!std::ofstream(File(kMarker))) {
    problem_ = "cannot lay out " + folder_;
    return;
  }
  mkdir(File("cards").c_str(), 0755);
  const std::string bin = ExecutableFolder();
  for (const char* library : kBuiltLibraries) {
    if (!CopyFile(bin + "/" + library, File(library))) {
      problem_ = "cannot copy " + bin + "/" + library;
      return;
    }
  }
  for (const CardKindCase& kind : CardKinds()) {
    const std::string name = std::string(kind.label) + ".card";
    if (!CopyFile(samplesFolder + "/" + name, File("cards/" + name))) {
      problem_ = "cannot copy the sample card " + samplesFolder + "/" + name;
      return;
    }
  }
  PutCard(CardKinds()[0].label);
}

LinuxLibrary::~LinuxLibrary() {
  // The port is closed while the library is still loaded, since the function called lives in it.
  // portOpen_ is set only once Open has fully succeeded.
  if (portOpen_) Export<NoArgumentFn>("RDK_CloseComm")();
  if (handle_ != nullptr) dlclose(handle_);
}

bool LinuxLibrary::Open() {
  if (!problem_.empty()) return false;
  handle_ = dlopen(File("libidmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    problem_ = "cannot load " + File("libidmod.so") + ": " + (why ? why : "");
    return false;
  }
  read_ = Export<ReadContentFn>("RDK_Read_Content");
  const auto initComm = Export<PortFn>("RDK_InitComm");
  if (read_ == nullptr || initComm == nullptr || initComm(1001) != 1) {
    problem_ = "RDK_InitComm(1001) did not open the simulated reader";
    return false;
  }
  portOpen_ = true;
  return true;
}

void* LinuxLibrary::RawExport(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void LinuxLibrary::PutCard(const char* sample) { WriteReaderSettings(folder_, sample); }

}  // namespace idmod::bench
