// The one thread that calls the reader library. HTTP handlers hand it reads through a queue and
// wait for the answer; between jobs it polls the reader and publishes card-placed, card-read and
// card-removed. The library's one-caller rule holds because no other thread touches it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EventHub.h"
#include "ReaderLibrary.h"
#include "ServiceErrors.h"
#include "ServiceSettings.h"

namespace idmod_service {

struct ReadRequest {
  int mode = 1;
  bool faces = false;
  bool fingerprint = false;
};

struct ReadOutcome {
  bool ok = false;
  Json card;  // the answer's object
  ServiceError error;
  double libraryMs = 0;  // the RDK_Read_Content call
};

// What GET /v1/status shows; refreshed by the worker on every poll.
struct StatusSnapshot {
  bool libraryLoaded = false;
  int libraryVersion = 0;
  bool readerModule = true;
  bool photoModule = true;
  std::optional<int> port;
  bool portOpen = false;
  std::optional<std::string> securityModuleId;
  bool cardPresent = false;
};

class ReaderWorker {
 public:
  // `library` may be null (the library did not load): every read then answers ReaderUnavailable.
  ReaderWorker(const ReaderLibrary* library, std::string libraryFailure, ServiceSettings settings,
               EventHub& events);
  ~ReaderWorker();

  // Sets the library's options and starts polling; `optionNotes` receives what the library
  // refused, for the start-up report.
  void Start(std::vector<std::string>& optionNotes);
  void Stop();

  StatusSnapshot Status();
  // Runs one read on the worker and waits for it; answers Busy at once while another runs.
  ReadOutcome Read(const ReadRequest& request);
  // Runs `job` on the worker with the library (null when it did not load) and waits for it.
  void WithLibrary(const std::function<void(const ReaderLibrary*)>& job);

 private:
  void Run();
  void Post(std::function<void()> job);
  void Configure(std::vector<std::string>& notes);
  void Poll();
  bool TryOpenPort();
  void ClosePort();
  bool CardOnReader();
  void AutomaticRead();
  ReadOutcome DoRead(const ReadRequest& request);
  bool CollectCard(const ReadRequest& request, ReadOutcome& outcome);
  ServiceError LastLibraryError(ErrorKind kind);
  std::optional<std::string> WideField(WideText accessor, std::vector<LibraryChar>& buffer);
  void Publish();

  const ReaderLibrary* lib_;
  std::string libraryFailure_;
  ServiceSettings settings_;
  EventHub& events_;

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::atomic<bool> readRunning_{false};

  // Worker-thread state; `snapshot_` is its copy for other threads, under `mutex_`.
  StatusSnapshot state_;
  StatusSnapshot snapshot_;
  std::chrono::steady_clock::time_point nextOpenAttempt_{};
  ServiceError openFailure_;
  std::vector<LibraryChar> faceBuffer_;
};

}  // namespace idmod_service
