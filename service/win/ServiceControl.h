// The service as a Windows service: installed with the service control manager, started by it.
#pragma once

#include <string>

namespace idmod_service {

constexpr wchar_t kServiceName[] = L"IdmodService";

// Each returns the process exit code and reports what it did on stderr.
int InstallService(const std::wstring& configPath);
int UninstallService();
// Stops the service and waits until its process has ended; 0 also when it is not installed or
// not running.
int StopRunningService();
// Hands the process to the service control manager; returns when the service has stopped.
int RunAsService(const std::wstring& configPath);

}  // namespace idmod_service
