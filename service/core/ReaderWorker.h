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
  // The worker process: restarts since the service started, and what ended the last one.
  int workerRestarts = 0;
  std::optional<std::string> lastFault;
  bool libraryLoaded = false;
  int libraryVersion = 0;
  bool readerModule = true;
  bool photoModule = true;
  std::optional<int> port;
  bool portOpen = false;
  std::optional<std::string> securityModuleId;
  bool cardPresent = false;
};

struct PrintFacesRequest {
  int dpi = 300;
  int format = 1;  // the library's: 0 bitmap, 1 JPEG
};

struct PrintFacesOutcome {
  bool ok = false;
  Json answer;  // {"dpi", "width", "height", "front", "back"}, the faces in Base64
  ServiceError error;
};

// What the HTTP side asks of the reader, whichever process calls the library.
class ReaderAccess {
 public:
  virtual ~ReaderAccess() = default;
  virtual StatusSnapshot Status() = 0;
  // Runs one read and waits for it; answers Busy at once while another runs.
  virtual ReadOutcome Read(const ReadRequest& request) = 0;
  // Both faces of the card read last in mode 1, for print, drawn by the library.
  virtual PrintFacesOutcome PrintFaces(const PrintFacesRequest& request) = 0;
};

class ReaderWorker : public ReaderAccess {
 public:
  // `library` may be null (the library did not load): every read then answers ReaderUnavailable.
  ReaderWorker(const ReaderLibrary* library, std::string libraryFailure, ServiceSettings settings,
               EventSink& events);
  ~ReaderWorker() override;

  // Called with true as the worker goes into the library (a poll, a read, the start) and with
  // false when it is out again; set before Start.
  void SetActivityHook(std::function<void(bool inLibrary)> hook) { activity_ = std::move(hook); }

  // Sets the library's options and starts polling; `optionNotes` receives what the library
  // refused, for the start-up report.
  void Start(std::vector<std::string>& optionNotes);
  void Stop();

  StatusSnapshot Status() override;
  ReadOutcome Read(const ReadRequest& request) override;
  PrintFacesOutcome PrintFaces(const PrintFacesRequest& request) override;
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
  // The failure of a read as the library names it: NoCard, NoReader (the port closed), or the
  // library's own status.
  ServiceError ReadFailure(ErrorKind otherwise);
  void Activity(bool inLibrary) {
    if (activity_) activity_(inLibrary);
  }
  std::optional<std::string> WideField(WideText accessor, std::vector<LibraryChar>& buffer);
  void Publish();

  const ReaderLibrary* lib_;
  std::string libraryFailure_;
  ServiceSettings settings_;
  EventSink& events_;
  std::function<void(bool)> activity_;

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::atomic<bool> readRunning_{false};

  // Worker-thread state; `snapshot_` is its copy for other threads, under `mutex_`.
  StatusSnapshot state_;
  StatusSnapshot snapshot_;
  ServiceError openFailure_;
  std::vector<LibraryChar> faceBuffer_;
};

}  // namespace idmod_service
