// The service's side of the reader: it starts the worker process, hands it reads, passes its
// events and status on, and ends it when it hangs (a call into the library past CallTimeoutMs)
// or finds it crashed. Either way the waiting read gets 503 ReaderFault, listeners an "error"
// event, and a new worker starts after a back-off (1 s, doubling up to 30 s); status keeps
// answering throughout with the restarts and the last fault.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EventHub.h"
#include "ReaderWorker.h"
#include "ServiceSettings.h"
#include "WorkerProcess.h"

namespace idmod_service {

class WorkerSupervisor : public ReaderAccess {
 public:
  WorkerSupervisor(ServiceSettings settings, EventHub& events);
  ~WorkerSupervisor() override;

  // Starts the first worker and waits (at most CallTimeoutMs) until it is ready; `notes` gets
  // what it reported at start.
  void Start(std::vector<std::string>& notes);
  void Stop();

  StatusSnapshot Status() override;
  ReadOutcome Read(const ReadRequest& request) override;
  PrintFacesOutcome PrintFaces(const PrintFacesRequest& request) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Worker {
    std::unique_ptr<WorkerProcess> process;
    Clock::time_point started;
    std::optional<Clock::time_point> inLibrarySince;
    bool ready = false;
    std::optional<std::string> fault;  // why the service ended it
    std::thread listener;
  };

  void Supervise();
  void Launch(std::unique_lock<std::mutex>& lock);
  void Listen(Worker* worker);
  void Handle(Worker* worker, const std::string& frame);
  void Faulted(Worker* worker, const std::string& why);
  // Sends one request to the worker and waits for its answer; false and `error` when the worker
  // cannot take it (another runs, it is starting again) or met a fault before it answered.
  bool Call(const Json& message, Json& answer, ServiceError& error);

  ServiceSettings settings_;
  EventHub& events_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::mutex sending_;
  std::shared_ptr<Worker> current_;
  std::vector<std::shared_ptr<Worker>> ended_;
  StatusSnapshot status_;
  std::vector<std::string> startNotes_;
  bool notesTaken_ = false;
  int restarts_ = 0;
  int faultsInARow_ = 0;
  std::optional<std::string> lastFault_;
  Clock::time_point nextLaunch_{};
  bool callPending_ = false;
  std::optional<Json> callAnswer_;
  std::optional<ServiceError> callFault_;
  bool stopping_ = false;
  std::thread supervisor_;
};

}  // namespace idmod_service
