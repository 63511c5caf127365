/*
 * Makes its reader library calls on one worker thread, which runs queued jobs and polls for a card
 * between them. Read and WithLibrary queue a job and block until it is done, so they need Start to
 * have run and must not be called from the worker thread, which would wait for itself. The worker
 * changes state_ without a lock and copies it to snapshot_ under mutex_, and Status hands out that
 * copy. When a poll finds a newly placed card, it publishes an event and reads the card at once.
 */
#include "ReaderWorker.h"

#include <cstdlib>
#include <future>

#include "Base64Text.h"
#include "CardFieldTable.h"
#include "PrintFaces.h"
#include "Utf16Text.h"

namespace idmod_service {
namespace {

using Clock = std::chrono::steady_clock;

// Buffer sizes that always hold what the accessors deliver (Idmod.h).
constexpr int kFieldBytes = 512;
constexpr int kPhotoBase64Bytes = 51817;
constexpr int kFaceBase64Bytes = 2097152;
constexpr int kSamIdBytes = 142;
constexpr int kFingerprintBytes = 1024;
constexpr int kCompressedPhotoBytes = 1024;
constexpr int kPhotoBitmapBytes = 38862;

// Results of the exports, as Idmod.h names them.
constexpr int kAuthSelected = IDMOD_AUTH_SELECTED, kAuthNoCard = IDMOD_AUTH_NO_CARD,
              kAuthNoPort = IDMOD_AUTH_NO_PORT, kAuthNoModule = IDMOD_AUTH_NO_MODULE;
constexpr int kReadDone = IDMOD_READ_DONE, kReadNoPort = IDMOD_READ_NO_PORT,
              kReadNoModule = IDMOD_READ_NO_MODULE;
constexpr int kPositionNoQuery = IDMOD_POSITION_NO_ENTRY_POINT;
constexpr int kPresenceDone = IDMOD_PRESENCE_DONE, kPresenceNoPort = IDMOD_PRESENCE_NO_PORT;

}  // namespace

ReaderWorker::ReaderWorker(const ReaderLibrary* library, std::string libraryFailure,
                           ServiceSettings settings, EventSink& events)
    : lib_(library),
      libraryFailure_(std::move(libraryFailure)),
      settings_(std::move(settings)),
      events_(events) {}

// The thread uses the object's members, so it has to be joined before they are destroyed.
ReaderWorker::~ReaderWorker() { Stop(); }

// Returns only after the options are set, the port has been tried and the first poll is over, so
// Status is meaningful from then on. The first poll may include a whole automatic read.
// optionNotes is the caller's and is written only in Configure, before the wait below ends.
void ReaderWorker::Start(std::vector<std::string>& optionNotes) {
  std::promise<void> configured;
  thread_ = std::thread([this, &configured, &optionNotes] {
    Activity(true);
    Configure(optionNotes);
    // The first poll too, so that the service starts knowing whether a card lies there.
    Poll();
    Publish();
    Activity(false);
    configured.set_value();
    Run();
  });
  configured.get_future().wait();
}

// The flag is set under the mutex so that the worker cannot miss it between testing its condition
// and going to sleep. A second call, such as the destructor's after an explicit Stop, finds
// nothing to join.
void ReaderWorker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

StatusSnapshot ReaderWorker::Status() {
  std::lock_guard<std::mutex> lock(mutex_);
  return snapshot_;
}

void ReaderWorker::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

ReadOutcome ReaderWorker::Read(const ReadRequest& request) {
  // exchange tests and sets in one step, so of two callers arriving together only one passes. The
  // other is answered Busy at once rather than queued.
  if (readRunning_.exchange(true)) {
    ReadOutcome busy;
    busy.error = MakeError(ErrorKind::Busy, "Another read is running; try again when it ends.");
    return busy;
  }
  // Shared, because std::function needs a callable that can be copied and a promise can only be
  // moved.
  auto answer = std::make_shared<std::promise<ReadOutcome>>();
  std::future<ReadOutcome> future = answer->get_future();
  Post([this, request, answer] {
    ReadOutcome outcome = DoRead(request);
    // Cleared before the answer is handed over; the other way round, a caller that reads again
    // straight away could be told Busy.
    readRunning_ = false;
    answer->set_value(std::move(outcome));
  });
  return future.get();
}

PrintFacesOutcome ReaderWorker::PrintFaces(const PrintFacesRequest& request) {
  PrintFacesOutcome outcome;
  WithLibrary([&](const ReaderLibrary* lib) { outcome = DrawPrintFaces(lib, request); });
  return outcome;
}

// Runs job on the worker, with null when there is no library. It leaves readRunning_ alone, so it
// waits its turn behind a running read instead of being refused. Capturing job by reference works
// because the caller stays here until it has run.
void ReaderWorker::WithLibrary(const std::function<void(const ReaderLibrary*)>& job) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  Post([this, &job, done] {
    job(lib_);
    done->set_value();
  });
  finished.get();
}

// Queued jobs go before polls. The next poll is set from the end of the last one, and a job does
// not move it: with an interval of 500 ms and a job that takes 800 ms, the poll comes as soon as
// the queue is empty.
void ReaderWorker::Run() {
  auto nextPoll = Clock::now() + std::chrono::milliseconds(settings_.pollIntervalMs);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait_until(lock, nextPoll, [&] { return stopping_ || !jobs_.empty(); });
      // Tested before the queue, so that a stop is not held up in this loop by waiting jobs; they
      // are run after it.
      if (stopping_) break;
      if (!jobs_.empty()) {
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
    }
    // The lock has been released by now: Publish takes the same mutex, and other threads must be
    // able to post jobs and ask for the status while a job runs.
    Activity(true);
    if (job) {
      job();
    } else {
      Poll();
      nextPoll = Clock::now() + std::chrono::milliseconds(settings_.pollIntervalMs);
    }
    Publish();
    Activity(false);
  }
  // Reads still waiting get an answer rather than a broken promise.
  std::deque<std::function<void()>> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left.swap(jobs_);
  }
  for (auto& job : left) job();
  // Closed after the remaining jobs, since those may use the port or even open it.
  if (lib_ != nullptr && state_.portOpen) lib_->RDK_CloseComm();
}

void ReaderWorker::Publish() {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_ = state_;
}

void ReaderWorker::Configure(std::vector<std::string>& notes) {
  state_.libraryLoaded = lib_ != nullptr;
  if (lib_ == nullptr) {
    state_.readerModule = false;
    state_.photoModule = false;
    Publish();
    return;
  }
  // No message box and no file of guest data, before the library binds its modules.
  const std::pair<const char*, std::string> options[] = {
      {"Messages", "0"}, {"WriteFiles", "0"}, {"Log", settings_.log}};
  for (const auto& [name, value] : options) {
    // An empty Log setting is not passed on, so the library keeps its own default.
    if (std::string(name) == "Log" && value.empty()) continue;
    if (lib_->Idmod_SetOption(FromUtf8(name).c_str(), FromUtf8(value).c_str()) != 1) {
      notes.push_back(std::string("the library refused the option ") + name + "=" + value);
    }
  }
  state_.libraryVersion = lib_->Idmod_GetVersion();
  // The photo decoder answers a block that is not a photo with its own non-zero code; a missing
  // decoder leaves the module code at 0.
  std::vector<unsigned char> compressed(kCompressedPhotoBytes, 0);
  std::vector<unsigned char> bitmap(kPhotoBitmapBytes, 0);
  // A block of zeros probes the decoder: the call is expected to fail, and how it fails tells
  // whether the decoder is there.
  if (lib_->DecodeWltData(compressed.data(), bitmap.data()) != 1) {
    ServiceError failure = LastLibraryError(ErrorKind::Library);
    state_.photoModule = failure.libraryStatus == "PhotoNotDecoded" && failure.moduleCode != 0;
    if (failure.libraryStatus == "NoModule") state_.readerModule = false;
  }
  // Comes after the probe and sets readerModule by its own result, whatever the probe left there.
  TryOpenPort();
  Publish();
}

ServiceError ReaderWorker::LastLibraryError(ErrorKind kind) {
  ServiceError error;
  error.kind = kind;
  std::vector<LibraryChar> text(1024);
  int size = static_cast<int>(text.size() * sizeof(LibraryChar));
  int moduleCode = 0;
  // These two stand when the library gives no text for its last error.
  std::string status = "ModuleRefused";
  std::string sentence = "The reader module reported a failure.";
  if (lib_->Idmod_GetLastError(&moduleCode, text.data(), &size) == 1 && size >= 2) {
    SplitLibraryError(ToUtf8(text.data(), static_cast<size_t>(size) / sizeof(LibraryChar) - 1),
                      status, sentence);
  }
  error.libraryStatus = status;
  error.message = sentence;
  error.moduleCode = moduleCode;
  return error;
}

// The library's status outranks the kind passed in, which only serves for statuses not named here.
// When the reader itself is gone the port is marked closed, so the next poll or read tries to open
// it again.
ServiceError ReaderWorker::ReadFailure(ErrorKind otherwise) {
  ServiceError error = LastLibraryError(otherwise);
  if (error.libraryStatus == "NoCard") {
    error.kind = ErrorKind::NoCard;
  } else if (error.libraryStatus == "NoReader" || error.libraryStatus == "PortClosed" ||
             error.libraryStatus == "NoModule") {
    error.kind = ErrorKind::ReaderUnavailable;
    ClosePort();
  }
  return error;
}

// A port that does not open is tried again at every poll: a reader put back is found within two.
bool ReaderWorker::TryOpenPort() {
  int port = 0;
  // A port from the settings is used as it is; only without one is the reader searched for.
  if (settings_.readerPort) {
    port = *settings_.readerPort;
  } else if (lib_->Idmod_FindReader(&port) != 1) {
    // Kept in a member so that a read that finds no open port can answer with the reason.
    openFailure_ = LastLibraryError(ErrorKind::ReaderUnavailable);
    state_.readerModule = openFailure_.libraryStatus != "NoModule";
    state_.port.reset();
    return false;
  }
  // Stored before the port is opened, so the status shows which port was tried even when opening
  // fails.
  state_.port = port;
  if (lib_->RDK_InitComm(port) != 1) {
    openFailure_ = LastLibraryError(ErrorKind::ReaderUnavailable);
    state_.readerModule = openFailure_.libraryStatus != "NoModule";
    return false;
  }
  state_.readerModule = true;
  state_.portOpen = true;
  // One unit more than the ID's size, all zero: 142 / 2 + 1 = 72 units. The scan below stops at
  // the first zero or at the end of the buffer.
  std::vector<LibraryChar> samId(kSamIdBytes / sizeof(LibraryChar) + 1, 0);
  if (lib_->RDK_GetSAMIDU(samId.data()) == 1) {
    size_t length = 0;
    while (length < samId.size() && samId[length] != 0) ++length;
    state_.securityModuleId = ToUtf8(samId.data(), length);
  } else {
    state_.securityModuleId.reset();
  }
  return true;
}

// Changes only the state and makes no library call. The next Poll or DoRead sees portOpen false
// and goes through TryOpenPort.
void ReaderWorker::ClosePort() {
  state_.portOpen = false;
  state_.securityModuleId.reset();
}

// Says whether a card lies on the reader, and may mark the port closed on the way, so the caller
// has to look at portOpen again before using the result.
bool ReaderWorker::CardOnReader() {
  int position = lib_->RDK_CardInPosition();
  // The module passes its own value on; whether the reader stopped answering the library says.
  if (position != 0 && position != 1 && position != kPositionNoQuery &&
      LastLibraryError(ErrorKind::ReaderUnavailable).libraryStatus == "NoReader") {
    ClosePort();
    return false;
  }
  // Any other value of the module that did not turn out to mean a lost reader is judged by its
  // sign: negative is no card.
  if (position != kPositionNoQuery) return position > 0;
  // A module without a position query: a card that was found once counts as present while it
  // can still be selected, since some readers find a card only once per placement.
  int found = lib_->RDK_FindCard();
  if (found == kPresenceNoPort) ClosePort();
  if (found == kPresenceDone) return true;
  // Selecting is tried only for a card already known to be there, so it can prolong a card's
  // presence but not begin it.
  return state_.cardPresent && lib_->RDK_SelectCard() == kPresenceDone;
}

// Publishes changes only: state_.cardPresent holds the last answer, and a card that stays on the
// reader is announced and read once. A reader that is lost counts as its card being removed.
void ReaderWorker::Poll() {
  if (lib_ == nullptr) return;
  if (!state_.portOpen && !TryOpenPort()) {
    if (state_.cardPresent) {
      state_.cardPresent = false;
      events_.Publish("card-removed", "{}", false);
    }
    return;
  }
  bool present = CardOnReader();
  // CardOnReader may have closed the port. That outweighs its answer, so the card is reported as
  // removed whatever present says.
  if (!state_.portOpen) {
    if (state_.cardPresent) {
      state_.cardPresent = false;
      events_.Publish("card-removed", "{}", false);
    }
    return;
  }
  if (present && !state_.cardPresent) {
    state_.cardPresent = true;
    // The snapshot is updated before the event goes out, so a client that asks for the status on
    // hearing it already sees the card.
    Publish();
    events_.Publish("card-placed", "{}", false);
    AutomaticRead();
  } else if (!present && state_.cardPresent) {
    state_.cardPresent = false;
    Publish();
    events_.Publish("card-removed", "{}", false);
  }
}

void ReaderWorker::AutomaticRead() {
  // Remembers whether a client's read is already queued. If so, the flag belongs to that read,
  // which clears it when it has run; otherwise it is set here, and clients get Busy while this
  // read lasts.
  bool requested = readRunning_.exchange(true);
  ReadRequest request;
  request.faces = true;
  // Called directly, because this already is the worker thread and Read would wait for a job that
  // cannot start.
  ReadOutcome outcome = DoRead(request);
  if (!requested) readRunning_ = false;
  if (outcome.ok) {
    events_.Publish("card-read", JsonText(outcome.card), true);
  } else {
    events_.Publish("error", JsonText(ErrorJson(outcome.error)), false);
  }
}

// Gives no value when the accessor is missing, refuses, or reports less than the closing zero. The
// size is in bytes with that zero: 22 bytes are 11 units and so 10 characters, and 2 bytes are an
// empty string, which still counts as a value.
std::optional<std::string> ReaderWorker::WideField(WideText accessor,
                                                   std::vector<LibraryChar>& buffer) {
  int size = static_cast<int>(buffer.size() * sizeof(LibraryChar));
  if (accessor == nullptr || accessor(buffer.data(), &size) != 1 ||
      size < static_cast<int>(sizeof(LibraryChar))) {
    return std::nullopt;
  }
  return ToUtf8(buffer.data(), static_cast<size_t>(size) / sizeof(LibraryChar) - 1);
}

// Runs on the worker thread. The steps build on each other: an open port, a selected card, the
// read, then the collecting of what the library holds. The first that fails fills error and ends
// the read.
ReadOutcome ReaderWorker::DoRead(const ReadRequest& request) {
  ReadOutcome outcome;
  if (lib_ == nullptr) {
    outcome.error = MakeError(ErrorKind::ReaderUnavailable,
                              "The reader library could not be loaded: " + libraryFailure_ + ".");
    outcome.error.libraryStatus = "NoModule";
    return outcome;
  }
  if (!state_.portOpen && !TryOpenPort()) {
    outcome.error = openFailure_;
    return outcome;
  }
  int authenticated = lib_->RDK_Authenticate();
  if (authenticated == kAuthNoCard) {
    // The kind passed in is only the fallback: if the library says that the reader is gone, the
    // answer becomes ReaderUnavailable.
    outcome.error = ReadFailure(ErrorKind::NoCard);
    return outcome;
  }
  if (authenticated == kAuthNoPort || authenticated == kAuthNoModule) {
    outcome.error = LastLibraryError(ErrorKind::ReaderUnavailable);
    ClosePort();
    return outcome;
  }
  if (authenticated != kAuthSelected) {
    outcome.error = ReadFailure(ErrorKind::Library);
    return outcome;
  }
  // A read without faces leaves their drawing and encoding out (the library's Faces option).
  if (request.mode == 1) {
    // Set to 1 or 0 before each mode-1 read, so the choice made for an earlier read does not carry
    // over.
    lib_->Idmod_SetOption(FromUtf8("Faces").c_str(), FromUtf8(request.faces ? "1" : "0").c_str());
  }
  auto start = Clock::now();
  int read = lib_->RDK_Read_Content(request.mode);
  // Covers the library's read alone, without authentication or collecting, and is filled in for a
  // failed read too.
  outcome.libraryMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (read != kReadDone) {
    bool unavailable = read == kReadNoPort || read == kReadNoModule;
    outcome.error = ReadFailure(unavailable ? ErrorKind::ReaderUnavailable : ErrorKind::Library);
    // Closed here as well, because ReadFailure closes the port only for certain library statuses,
    // while these two results mean it is unusable in any case.
    if (unavailable) ClosePort();
    return outcome;
  }
  outcome.ok = CollectCard(request, outcome);
  return outcome;
}

bool ReaderWorker::CollectCard(const ReadRequest& request, ReadOutcome& outcome) {
  std::vector<LibraryChar> field(kFieldBytes / sizeof(LibraryChar));
  // The kind comes first, since it decides which fields are asked for. The same buffer then serves
  // each text field in turn.
  std::optional<std::string> letter = WideField(lib_->GetCertTypeU, field);
  const CardKindFields* kind = letter ? KindByCertType(*letter) : nullptr;
  if (kind == nullptr) {
    outcome.error = LastLibraryError(ErrorKind::Library);
    // Ok means that the library has nothing to complain of, so it is the service's own table that
    // lacks the kind; any other status is passed on as it is.
    if (outcome.error.libraryStatus == "Ok") {
      outcome.error.libraryStatus = "NoCardKind";
      outcome.error.message = "The card was read but its kind is not one the service knows.";
    }
    return false;
  }
  Json fields;
  fields["CertType"] = *letter;
  for (size_t i = 0; i < kind->fieldCount; ++i) {
    const CardFieldName& name = kind->fields[i];
    auto accessor = lib_->fields.find(name.exportName);
    std::optional<std::string> value =
        WideField(accessor == lib_->fields.end() ? nullptr : accessor->second, field);
    // A field the library does not deliver is left out of the answer, not sent as empty text.
    if (!value) continue;
    if (name.numeric) {
      // atoi drops leading zeros, so "012" becomes 12, and text without leading digits becomes 0.
      fields[name.name] = std::atoi(value->c_str());
    } else {
      fields[name.name] = *value;
    }
  }
  int sexCode = 0;
  int sexSize = static_cast<int>(sizeof sexCode);
  if (lib_->GetSexCode(&sexCode, &sexSize) == 1) fields["SexCode"] = sexCode;
  int issues = 0;
  if (kind->hasIssuesNum && lib_->GetIssuesNum(&issues) == 1) fields["IssuesNum"] = issues;

  Json& card = outcome.card;
  card["kind"] = kind->kindName;
  card["title"] = kind->title;
  card["fields"] = std::move(fields);
  std::string photo(kPhotoBase64Bytes, '\0');
  int photoSize = kPhotoBase64Bytes;
  // One space stands for a photo that did not decode.
  if (lib_->Getbase64JpgData(&photo[0], &photoSize) == 1 && photoSize > 2) {
    photo.resize(static_cast<size_t>(photoSize) - 1);
    card["photo"] = photo;
    // A decoded photo proves that the decoder works, whatever the probe in Configure concluded.
    state_.photoModule = true;
  } else {
    card["photo"] = nullptr;
  }
  if (request.faces) {
    // Allocated at the first read with faces and kept for later ones: 2097152 / 2 = 1048576 units.
    if (faceBuffer_.empty()) faceBuffer_.resize(kFaceBase64Bytes / sizeof(LibraryChar));
    Json faces;
    const std::pair<const char*, WideText> sides[] = {{"front", lib_->Getbase64FrontBMPDataU},
                                                      {"back", lib_->Getbase64backBMPDataU}};
    for (const auto& [side, accessor] : sides) {
      std::optional<std::string> face = WideField(accessor, faceBuffer_);
      // A face of one character or none is no picture and is sent as null.
      if (face && face->size() > 1) {
        faces[side] = *face;
      } else {
        faces[side] = nullptr;
      }
    }
    card["faces"] = std::move(faces);
  }
  // Both the request and the settings must allow it. If either does not, the member is absent,
  // which a client can tell from null, meaning that nothing was found.
  if (request.fingerprint && settings_.fingerprint) {
    std::vector<unsigned char> block(kFingerprintBytes, 0);
    int size = kFingerprintBytes;
    bool any = false;
    if (lib_->GetFPDate(block.data(), &size) == 1) {
      block.resize(static_cast<size_t>(size));
      for (unsigned char b : block) any = any || b != 0;
    }
    // An all-zero block is a card that holds no fingerprint.
    if (any) {
      card["fingerprint"] = Base64Text(block.data(), block.size());
    } else {
      card["fingerprint"] = nullptr;
    }
  }
  return true;
}

}  // namespace idmod_service
