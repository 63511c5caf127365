// The benchmark's platform under Linux: libidmod.so loaded with dlopen, the steady clock, files
// through the POSIX calls, the anonymous resident set, open descriptors over the reloads and the
// endurance run, and new processes of this program for their first read.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <fstream>
#include <iterator>

#include "BenchHost.h"
#include "InstalledLibrary.h"
#include "LinuxReadFloor.h"

extern char** environ;

namespace idmod::bench {
namespace {

long OpenDescriptors() {
  long count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(folder)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(folder);
  }
  return count - 1;  // the listing's own
}

}  // namespace

const HostTraits& Host() {
  static const HostTraits traits = {
      "idmod_bench_linux",
      '/',
      {"libidmod.so", "libsdtapi_U.so", "libsdtapi_D.so", "libWltRS.so"},
      "libsdtapi_U.so",
      "dlopen",
      "dlclose",
      "unload",
      "memory (RssAnon)",
      "memory growth (RssAnon)",
      "memory trend",
      "memory",
      {"descriptors left open", "before", "fd", false, OpenDescriptors},
      {"descriptors left open", "before", "fd", false, OpenDescriptors},
      false,
      true,
  };
  return traits;
}

void* LoadLibraryAt(const std::string& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindExport(void* library, const char* name) { return dlsym(library, name); }

void FreeLoadedLibrary(void* library) { dlclose(library); }

std::string LoadProblem() {
  const char* why = dlerror();
  return why != nullptr ? why : "";
}

double NowMilliseconds() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string ExecutableFolder() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string self(path, length > 0 ? static_cast<size_t>(length) : 0);
  return self.substr(0, self.find_last_of('/'));
}

std::string FullPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[PATH_MAX] = {};
  if (getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool FolderIsEmpty(const std::string& path) {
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

void RemoveTree(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    if (DIR* folder = opendir(path.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") RemoveTree(path + "/" + name);
      }
      closedir(folder);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

void MakeFolders(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    mkdir(path.substr(0, at).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
}

bool CopyOneFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  out << in.rdbuf();
  return static_cast<bool>(out);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

void PutCardOnReader(const std::string& folder, const char* sample) {
  const std::string path = folder + "/sdtapi.ini";
  WriteWholeFile(path, std::string("[Card]\nFile=cards/") + sample + ".card\nPresent=1\n");
  // The module reads its settings again when their time stamp moves: each write moves it on,
  // even two writes within one tick of the file system's clock.
  static timespec last{};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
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

int64_t MemoryInUse() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stoll(line.substr(8)) * 1024;
  }
  return 0;
}

std::unique_ptr<EnduranceHold> HoldForEndurance(const BenchSettings&) { return nullptr; }

bool RunSelf(const std::vector<std::string>& arguments, std::string& output) {
  std::string self = ExecutableFolder() + "/" + Host().program;
  std::vector<std::string> words = arguments;
  std::vector<char*> argv = {self.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipe_[2];
  if (pipe(pipe_) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_[1]);
  char chunk[256];
  for (ssize_t got; (got = read(pipe_[0], chunk, sizeof chunk)) > 0;) output.append(chunk, got);
  close(pipe_[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::unique_ptr<BenchFloor> MakeFloor(const InstalledLibrary& library) {
  return std::make_unique<LinuxReadFloor>(library.Folder(), IDMOD_TEMPLATE_FOLDER,
                                          IDMOD_FACE_FONT_FILE);
}

}  // namespace idmod::bench

int main(int argc, char** argv) { return idmod::bench::RunBench(argc, argv); }
