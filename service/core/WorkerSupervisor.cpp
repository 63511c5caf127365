#include "WorkerSupervisor.h"

#include <algorithm>

#include "WorkerProtocol.h"

namespace idmod_service {
namespace {

constexpr std::chrono::milliseconds kWatch{100};
constexpr std::chrono::seconds kLongestBackOff{30};
// A worker that ran this long before its fault starts the back-off again from its first step.
constexpr std::chrono::seconds kHealthyRun{60};

ServiceError FaultError(const std::string& why) {
  return MakeError(ErrorKind::ReaderFault, "The reader module failed (" + why +
                                               "); its worker is started again.");
}

}  // namespace

WorkerSupervisor::WorkerSupervisor(ServiceSettings settings, EventHub& events)
    : settings_(std::move(settings)), events_(events) {
  status_.readerModule = false;
  status_.photoModule = false;
}

WorkerSupervisor::~WorkerSupervisor() { Stop(); }

void WorkerSupervisor::Start(std::vector<std::string>& notes) {
  std::unique_lock<std::mutex> lock(mutex_);
  Launch(lock);
  auto until = Clock::now() + std::chrono::milliseconds(settings_.callTimeoutMs);
  changed_.wait_until(lock, until, [&] { return notesTaken_ || !current_ || current_->ready; });
  notes.insert(notes.end(), startNotes_.begin(), startNotes_.end());
  notesTaken_ = true;
  supervisor_ = std::thread([this] { Supervise(); });
}

void WorkerSupervisor::Stop() {
  std::shared_ptr<Worker> last;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    last = current_;
  }
  changed_.notify_all();
  if (supervisor_.joinable()) supervisor_.join();
  if (last) {
    {
      std::lock_guard<std::mutex> lock(sending_);
      last->process->Send(JsonText(Json{{"op", "stop"}}));
    }
    // The worker closes the reader's port and ends; one stuck in the module is ended.
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(5), [&] { return current_ != last; })) {
      last->process->Kill();
    }
  }
  std::vector<std::shared_ptr<Worker>> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers = ended_;
    if (current_) workers.push_back(current_);
  }
  for (auto& worker : workers) {
    if (worker->listener.joinable()) worker->listener.join();
  }
}

void WorkerSupervisor::Launch(std::unique_lock<std::mutex>& lock) {
  auto worker = std::make_shared<Worker>();
  std::string failure;
  lock.unlock();
  worker->process = StartWorkerProcess(failure);
  lock.lock();
  if (!worker->process) {
    lastFault_ = "the worker could not be started: " + failure;
    startNotes_.push_back(*lastFault_);
    faultsInARow_ = std::min(faultsInARow_ + 1, 6);
    nextLaunch_ = Clock::now() + std::min<std::chrono::seconds>(
                                     kLongestBackOff, std::chrono::seconds(1 << (faultsInARow_ - 1)));
    return;
  }
  worker->started = Clock::now();
  worker->inLibrarySince = worker->started;
  {
    std::lock_guard<std::mutex> send(sending_);
    worker->process->Send(JsonText(Json{{"op", "start"}, {"settings", SettingsToJson(settings_)}}));
  }
  current_ = worker;
  Worker* raw = worker.get();
  worker->listener = std::thread([this, raw] { Listen(raw); });
}

void WorkerSupervisor::Supervise() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    auto now = Clock::now();
    if (!current_ && now >= nextLaunch_) {
      std::vector<std::shared_ptr<Worker>> old;
      old.swap(ended_);
      lock.unlock();
      for (auto& worker : old) {
        if (worker->listener.joinable()) worker->listener.join();
      }
      lock.lock();
      if (stopping_) break;
      ++restarts_;
      Launch(lock);
      continue;
    }
    if (current_ && !current_->fault && current_->inLibrarySince &&
        now - *current_->inLibrarySince > std::chrono::milliseconds(settings_.callTimeoutMs)) {
      current_->fault = "a call did not return within " + std::to_string(settings_.callTimeoutMs) +
                        " ms";
      current_->process->Kill();
    }
    changed_.wait_for(lock, kWatch);
  }
}

void WorkerSupervisor::Listen(Worker* worker) {
  std::string frame;
  while (worker->process->Receive(frame)) Handle(worker, frame);
  std::string end = worker->process->WaitForEnd();
  std::unique_lock<std::mutex> lock(mutex_);
  std::string why = worker->fault ? *worker->fault : "the worker ended: " + end;
  Faulted(worker, why);
}

void WorkerSupervisor::Handle(Worker* worker, const std::string& frame) {
  Json message = Json::parse(frame, nullptr, false);
  if (message.is_discarded()) return;
  std::string type = message.value("type", "");
  if (type == "event") {
    events_.Publish(message.value("name", ""), message.value("data", "{}"),
                    message.value("cardData", true));
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_.get() != worker) return;
  if (type == "busy") {
    worker->inLibrarySince = Clock::now();
  } else if (type == "idle" || type == "ready") {
    worker->inLibrarySince.reset();
    if (message.contains("status")) status_ = StatusFromJson(message["status"]);
    if (type == "ready") {
      worker->ready = true;
      if (!notesTaken_) {
        for (const auto& note : message.value("notes", std::vector<std::string>())) {
          startNotes_.push_back(note);
        }
      }
    }
  } else if (type == "answer") {
    if (callPending_) callAnswer_ = std::move(message);
  }
  changed_.notify_all();
}

void WorkerSupervisor::Faulted(Worker* worker, const std::string& why) {
  if (current_.get() != worker) return;
  ended_.push_back(current_);
  current_.reset();
  status_.portOpen = false;
  status_.securityModuleId.reset();
  if (stopping_) {
    changed_.notify_all();
    return;
  }
  lastFault_ = why;
  ServiceError error = FaultError(why);
  if (callPending_ && !callAnswer_) callFault_ = error;
  if (Clock::now() - worker->started >= kHealthyRun) faultsInARow_ = 0;
  faultsInARow_ = std::min(faultsInARow_ + 1, 6);
  nextLaunch_ = Clock::now() + std::min<std::chrono::seconds>(
                                   kLongestBackOff, std::chrono::seconds(1 << (faultsInARow_ - 1)));
  events_.Publish("error", JsonText(ErrorJson(error)), false);
  events_.ForgetCard();
  status_.cardPresent = false;
  changed_.notify_all();
}

StatusSnapshot WorkerSupervisor::Status() {
  std::lock_guard<std::mutex> lock(mutex_);
  StatusSnapshot status = status_;
  status.workerRestarts = restarts_;
  status.lastFault = lastFault_;
  return status;
}

bool WorkerSupervisor::Call(const Json& message, Json& answer, ServiceError& error) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (callPending_) {
    error = MakeError(ErrorKind::Busy, "Another read is running; try again when it ends.");
    return false;
  }
  if (!current_ || !current_->ready) {
    error = MakeError(ErrorKind::ReaderFault,
                      "The reader's worker is starting again after a fault (" +
                          lastFault_.value_or("it is not ready yet") + "); try again in a moment.");
    return false;
  }
  callPending_ = true;
  callAnswer_.reset();
  callFault_.reset();
  std::shared_ptr<Worker> worker = current_;
  lock.unlock();
  {
    std::lock_guard<std::mutex> send(sending_);
    worker->process->Send(JsonText(message));
  }
  lock.lock();
  changed_.wait(lock, [&] { return callAnswer_ || callFault_ || stopping_; });
  bool answered = callAnswer_.has_value();
  if (answered) {
    answer = std::move(*callAnswer_);
  } else if (callFault_) {
    error = *callFault_;
  } else {
    error = MakeError(ErrorKind::ReaderUnavailable, "The service is stopping.");
  }
  callAnswer_.reset();
  callFault_.reset();
  callPending_ = false;
  return answered;
}

ReadOutcome WorkerSupervisor::Read(const ReadRequest& request) {
  Json answer;
  ReadOutcome outcome;
  if (!Call(Json{{"op", "read"},
                 {"mode", request.mode},
                 {"faces", request.faces},
                 {"fingerprint", request.fingerprint}},
            answer, outcome.error)) {
    return outcome;
  }
  return OutcomeFromJson(answer);
}

PrintFacesOutcome WorkerSupervisor::PrintFaces(const PrintFacesRequest& request) {
  Json answer;
  PrintFacesOutcome outcome;
  if (!Call(Json{{"op", "print-faces"}, {"dpi", request.dpi}, {"format", request.format}}, answer,
            outcome.error)) {
    return outcome;
  }
  outcome.ok = answer.value("ok", false);
  if (outcome.ok && answer.contains("faces")) {
    outcome.answer = std::move(answer["faces"]);
  } else {
    outcome.ok = false;
    outcome.error = answer.contains("error") ? ErrorFromJson(answer["error"]) : ServiceError{};
  }
  return outcome;
}

}  // namespace idmod_service
