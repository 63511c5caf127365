// The service from start to stop, whatever started it (a console, the service manager).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace idmod_service {

class StopSignal {
 public:
  void Request() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requested_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return requested_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false;
};

struct RunOptions {
  std::string programFolder;  // UTF-8, where Idmod.dll and the default settings file are
  std::string configPath;     // UTF-8; empty: idmod-service.ini in the program folder
  // Where start-up reports go (stderr for a console, the event log for a service).
  std::function<void(const std::string&)> report;
  // Called once the service listens, before it waits for the stop signal.
  std::function<void()> started;
};

// Returns the process exit code: 0 after a stop, 2 for settings it cannot run with, 1 when it
// cannot listen.
int RunService(const RunOptions& options, StopSignal& stop);

}  // namespace idmod_service
