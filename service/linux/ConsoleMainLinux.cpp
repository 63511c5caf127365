// The program's entry on Linux: a console program or a systemd service alike (systemd runs it in
// the foreground and stops it with SIGTERM; Ctrl+C sends SIGINT). Either signal stops it cleanly:
// the listeners close, the worker closes the reader's port, and the exit code is 0.
//
//   idmod-service [--config PATH]
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "../core/ServiceRun.h"
#include "../core/WorkerProcess.h"

using namespace idmod_service;

namespace {

const char kUsage[] =
    "usage: idmod-service [--config PATH]\n"
    "Settings: [Service] of idmod-service.ini beside the program, or of PATH.\n"
    "SIGTERM or SIGINT (Ctrl+C) stops it.\n";

// The folder of this program's file, symbolic links resolved, so that a link in /usr/local/bin
// still finds the library and settings beside the real program.
std::string ProgramFolder(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    error.clear();
    self = std::filesystem::weakly_canonical(std::filesystem::absolute(argv0, error), error);
  }
  if (error || !self.has_parent_path()) return ".";
  return self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kWorkerSwitch) == 0) {
    // The service stops its worker through the pipe, and systemd's or a terminal's stop signal
    // reaches the whole group: the worker waits for the service's word.
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    mallopt(M_ARENA_MAX, 2);
    std::unique_ptr<ParentPipe> parent = OpenParentPipe();
    return RunWorker(ProgramFolder(argv[0]), *parent);
  }
  // A worker that ended leaves its pipe broken; writing to it must fail, not end the service.
  signal(SIGPIPE, SIG_IGN);
  std::string config;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
      config = argv[++i];
    } else {
      std::fputs(kUsage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  // A relative --config is the caller's, from where the command was given.
  if (!config.empty()) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(config, error);
    if (!error) config = absolute.string();
  }

  // glibc gives each of the many connection threads a heap of its own, which each keeps at its
  // high-water mark: some 45 MB more after a load run, against 1 MB with two heaps shared, at the
  // same request rate.
  mallopt(M_ARENA_MAX, 2);

  // The signals are taken by one thread of their own; every thread started after this, the
  // server's and the worker's, inherits the mask and never sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  StopSignal stop;
  std::thread signals([&stop, &stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    stop.Request();
  });

  RunOptions options;
  options.programFolder = ProgramFolder(argv[0]);
  options.configPath = config;
  options.report = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  };
  int code = RunService(options, stop);
  // A service that ended by itself (bad settings, no port) still ends the signal thread.
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
  return code;
}
