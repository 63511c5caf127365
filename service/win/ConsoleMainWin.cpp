// The program's entry: a console service (stopped with Ctrl+C), or the Windows service's
// --install, --uninstall and --service.
//
//   idmod-service [--config PATH]
//   idmod-service --install [--config PATH] | --uninstall | --service [--config PATH]
#include <windows.h>
// shellapi.h needs the Windows types declared first.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "../core/ServiceRun.h"
#include "../core/WorkerProcess.h"
#include "ServiceControl.h"
#include "WideText.h"

using namespace idmod_service;

namespace {

StopSignal* g_consoleStop = nullptr;

BOOL WINAPI ConsoleControl(DWORD) {
  if (g_consoleStop != nullptr) g_consoleStop->Request();
  return TRUE;
}

const char kUsage[] =
    "usage: idmod-service [--config PATH]\n"
    "       idmod-service --install [--config PATH]   install as the Windows service IdmodService\n"
    "       idmod-service --uninstall                 stop and remove it\n"
    "       idmod-service --stop                      stop it and wait until its process ended\n"
    "       idmod-service --service [--config PATH]   (run by the service manager)\n"
    "Settings: [Service] of idmod-service.ini beside the program, or of PATH.\n";

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return 2;
  if (argc == 2 && std::wstring(argv[1]) == Widen(kWorkerSwitch)) {
    LocalFree(argv);
    // A console's Ctrl+C reaches the worker too: the service stops it through the pipe. A crash
    // in the vendor's module ends the worker at once, without a window that waits for a person.
    SetConsoleCtrlHandler(nullptr, TRUE);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    std::unique_ptr<ParentPipe> parent = OpenParentPipe();
    return RunWorker(Narrow(ProgramFolder()), *parent);
  }
  std::wstring config;
  enum { Console, Install, Uninstall, Stop, Service } action = Console;
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--config" && i + 1 < argc) {
      config = argv[++i];
    } else if (arg == L"--install") {
      action = Install;
    } else if (arg == L"--uninstall") {
      action = Uninstall;
    } else if (arg == L"--stop") {
      action = Stop;
    } else if (arg == L"--service") {
      action = Service;
    } else {
      ok = false;
    }
  }
  LocalFree(argv);
  // A settings file named on the command line is where the caller stands, not beside the program.
  if (!config.empty()) {
    std::wstring full(32768, L'\0');
    DWORD n = GetFullPathNameW(config.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (n > 0 && n < full.size()) config.assign(full.data(), n);
  }
  if (!ok) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  switch (action) {
    case Install:
      return InstallService(config);
    case Uninstall:
      return UninstallService();
    case Stop:
      return StopRunningService();
    case Service:
      return RunAsService(config);
    case Console:
      break;
  }
  StopSignal stop;
  g_consoleStop = &stop;
  SetConsoleCtrlHandler(ConsoleControl, TRUE);
  RunOptions options;
  options.programFolder = Narrow(ProgramFolder());
  options.configPath = Narrow(config);
  options.report = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  };
  return RunService(options, stop);
}
