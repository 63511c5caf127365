#include <windows.h>

#include <cstdio>
#include <thread>

#include "../core/ServiceRun.h"
#include "ServiceControl.h"
#include "WideText.h"

namespace idmod_service {
namespace {

// Closes the handle when the scope ends, so the early returns below need no clean-up. A null
// handle, the result of a failed open or create, tests false and is not closed.
struct ScHandle {
  SC_HANDLE handle;
  explicit ScHandle(SC_HANDLE h) : handle(h) {}
  ~ScHandle() {
    if (handle != nullptr) CloseServiceHandle(handle);
  }
  explicit operator bool() const { return handle != nullptr; }
};

// Reads GetLastError itself, so call it straight after the failed call, before another API call
// can overwrite the error.
void Fail(const char* what) {
  std::fprintf(stderr, "idmod-service: %s failed (error %lu)\n", what, GetLastError());
}

std::wstring ProgramPath() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size())));
  return path;
}

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(32768, L'\0');
  DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
  // On success n is the length without the terminator; a buffer too small gives the needed size,
  // and failure gives 0. The last two leave full empty, and the path goes back as it came.
  full.resize(n < full.size() ? n : 0);
  return full.empty() ? path : full;
}

std::wstring g_configPath;
SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
SERVICE_STATUS g_status = {};
StopSignal* g_stop = nullptr;

void SetState(DWORD state, DWORD exitCode = 0) {
  g_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  g_status.dwCurrentState = state;
  g_status.dwControlsAccepted =
      state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  // A nonzero exit code travels as the service's own code: for 2, the manager gets
  // ERROR_SERVICE_SPECIFIC_ERROR with 2 beside it. The wait hint, 10000 ms, is given only in the
  // pending states.
  g_status.dwWin32ExitCode = exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
  g_status.dwServiceSpecificExitCode = exitCode;
  g_status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 10000;
  if (g_statusHandle != nullptr) SetServiceStatus(g_statusHandle, &g_status);
}

DWORD WINAPI Control(DWORD control, DWORD, LPVOID, LPVOID) {
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    SetState(SERVICE_STOP_PENDING);
    // Only asks for the stop. SERVICE_STOPPED is reported by ServiceMain, once RunService has
    // returned.
    if (g_stop != nullptr) g_stop->Request();
    return NO_ERROR;
  }
  return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  g_statusHandle = RegisterServiceCtrlHandlerExW(kServiceName, Control, nullptr);
  if (g_statusHandle == nullptr) return;
  SetState(SERVICE_START_PENDING);
  StopSignal stop;
  g_stop = &stop;
  RunOptions options;
  options.programFolder = Narrow(ProgramFolder());
  options.configPath = Narrow(g_configPath);
  // No console: start-up reports go to the debugger stream and the access log.
  options.report = [](const std::string& line) { OutputDebugStringW(Widen(line + "\n").c_str()); };
  // The manager sees the start as pending until this callback runs, and stop controls are accepted
  // only from then on.
  options.started = [] { SetState(SERVICE_RUNNING); };
  int code = RunService(options, stop);
  // stop is local to this function, so the shared pointer must not outlast it.
  g_stop = nullptr;
  SetState(SERVICE_STOPPED, static_cast<DWORD>(code));
}

}  // namespace

int InstallService(const std::wstring& configPath) {
  // The quotes keep a path with spaces in one argument. The settings path is made absolute because
  // the manager starts services in another working folder.
  std::wstring command = L"\"" + ProgramPath() + L"\" --service";
  if (!configPath.empty()) command += L" --config \"" + FullPath(configPath) + L"\"";
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
  if (!manager) {
    Fail("opening the service control manager");
    return 1;
  }
  // The local service account: the service needs the reader and the loopback, nothing more.
  ScHandle service(CreateServiceW(manager.handle, kServiceName, L"Idmod reader service",
                                  SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                  SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr,
                                  L"NT AUTHORITY\\LocalService", nullptr));
  if (!service) {
    Fail("creating the service");
    return 1;
  }
  wchar_t description[] =
      L"Reads identity cards for browser-based hosts over the loopback (Idmod.dll).";
  SERVICE_DESCRIPTIONW text = {description};
  ChangeServiceConfig2W(service.handle, SERVICE_CONFIG_DESCRIPTION, &text);
  std::fprintf(stderr, "idmod-service: installed as %ls: %ls\n", kServiceName, command.c_str());
  return 0;
}

int UninstallService() {
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) {
    Fail("opening the service control manager");
    return 1;
  }
  ScHandle service(
      OpenServiceW(manager.handle, kServiceName, DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS));
  if (!service) {
    Fail("opening the service");
    return 1;
  }
  SERVICE_STATUS status = {};
  // Fails if the service is not running, and removal then follows at once. Otherwise the loop
  // polls up to 100 times, 100 ms apart, so for about 10 seconds, and goes on to the removal even
  // if the service is still stopping.
  if (ControlService(service.handle, SERVICE_CONTROL_STOP, &status)) {
    for (int i = 0; i < 100 && QueryServiceStatus(service.handle, &status) &&
                    status.dwCurrentState != SERVICE_STOPPED;
         ++i) {
      Sleep(100);
    }
  }
  if (!DeleteService(service.handle)) {
    Fail("removing the service");
    return 1;
  }
  std::fprintf(stderr, "idmod-service: removed %ls\n", kServiceName);
  return 0;
}

int StopRunningService() {
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) {
    Fail("opening the service control manager");
    return 1;
  }
  ScHandle service(OpenServiceW(manager.handle, kServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS));
  if (!service) {
    // Nothing installed is nothing to stop: an installer may ask before every removal.
    if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) return 0;
    Fail("opening the service");
    return 1;
  }
  SERVICE_STATUS_PROCESS process = {};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service.handle, SC_STATUS_PROCESS_INFO,
                            reinterpret_cast<BYTE*>(&process), sizeof process, &needed)) {
    Fail("asking the service's state");
    return 1;
  }
  if (process.dwCurrentState == SERVICE_STOPPED) return 0;
  // Its program and the library stay in use until the process has ended, not only until the
  // service reports stopped: whoever replaces or removes those files waits for the process.
  HANDLE running = OpenProcess(SYNCHRONIZE, FALSE, process.dwProcessId);
  SERVICE_STATUS status = {};
  if (!ControlService(service.handle, SERVICE_CONTROL_STOP, &status) &&
      GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
    Fail("stopping the service");
    if (running != nullptr) CloseHandle(running);
    return 1;
  }
  for (int i = 0; i < 300 && QueryServiceStatus(service.handle, &status) &&
                  status.dwCurrentState != SERVICE_STOPPED;
       ++i) {
    Sleep(100);
  }
  DWORD ended = WAIT_OBJECT_0;
  if (running != nullptr) {
    ended = WaitForSingleObject(running, 30000);
    CloseHandle(running);
  }
  if (status.dwCurrentState != SERVICE_STOPPED || ended != WAIT_OBJECT_0) {
    std::fprintf(stderr, "idmod-service: %ls did not stop within 30 s\n", kServiceName);
    return 1;
  }
  std::fprintf(stderr, "idmod-service: stopped %ls\n", kServiceName);
  return 0;
}

int RunAsService(const std::wstring& configPath) {
  g_configPath = configPath;
  // The table wants a writable name, hence the copy; the array size includes the terminator. The
  // null entry ends the table.
  wchar_t name[sizeof kServiceName / sizeof(wchar_t)];
  wcscpy(name, kServiceName);
  SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
  // Blocks until the service has stopped, and fails if the manager did not start this process. The
  // service's own exit code reaches the manager through SetState, not through this return value.
  if (!StartServiceCtrlDispatcherW(table)) {
    Fail("starting as a service (run it with --service only from the service manager)");
    return 1;
  }
  return 0;
}

}  // namespace idmod_service
