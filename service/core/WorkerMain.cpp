// The worker process's side: the reader library, the vendor's module and the one thread that
// calls them (ReaderWorker), driven by frames from the service. It tells the service when it goes
// into the library and comes out again, so that the service can end it when a call hangs.
#include <mutex>
#include <thread>

#include "ReaderLibrary.h"
#include "WorkerProcess.h"
#include "WorkerProtocol.h"

namespace idmod_service {
namespace {

// Sends each frame whole; the reader's thread, a read's thread and the main thread all send.
class Outbox : public EventSink {
 public:
  explicit Outbox(ParentPipe& parent) : parent_(parent) {}
  bool Send(const Json& message) {
    std::string frame = JsonText(message);
    std::lock_guard<std::mutex> lock(mutex_);
    return parent_.Send(frame);
  }
  void Publish(const std::string& event, const std::string& dataJson, bool cardData) override {
    Send(Json{{"type", "event"}, {"name", event}, {"data", dataJson}, {"cardData", cardData}});
  }

 private:
  ParentPipe& parent_;
  std::mutex mutex_;
};

}  // namespace

std::string FrameOf(const std::string& message) {
  std::string frame(4, '\0');
  size_t n = message.size();
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return frame + message;
}

size_t FrameLength(const unsigned char header[4]) {
  return static_cast<size_t>(header[0]) | static_cast<size_t>(header[1]) << 8 |
         static_cast<size_t>(header[2]) << 16 | static_cast<size_t>(header[3]) << 24;
}

int RunWorker(const std::string& programFolderUtf8, ParentPipe& parent) {
  std::string frame;
  if (!parent.Receive(frame)) return 2;
  Json start = Json::parse(frame, nullptr, false);
  if (start.is_discarded() || start.value("op", "") != "start") return 2;
  ServiceSettings settings = SettingsFromJson(start["settings"]);

  Outbox out(parent);
  out.Send(Json{{"type", "busy"}});
  LibraryLoad library = LoadReaderLibrary(programFolderUtf8);
  std::vector<std::string> notes;
  if (!library.library) notes.push_back("no reader library: " + library.failure);
  ReaderWorker worker(library.library ? &library.library->Calls() : nullptr, library.failure,
                      settings, out);
  worker.SetActivityHook([&out, &worker](bool inLibrary) {
    if (inLibrary) {
      out.Send(Json{{"type", "busy"}});
    } else {
      out.Send(Json{{"type", "idle"}, {"status", StatusToJson(worker.Status())}});
    }
  });
  worker.Start(notes);
  out.Send(Json{{"type", "ready"}, {"notes", notes}, {"status", StatusToJson(worker.Status())}});

  std::thread reading;
  while (parent.Receive(frame)) {
    Json message = Json::parse(frame, nullptr, false);
    if (message.is_discarded()) continue;
    std::string op = message.value("op", "");
    if (op == "stop") break;
    // The service sends one request at a time; the last one has answered before the next comes.
    if (reading.joinable()) reading.join();
    if (op == "read") {
      ReadRequest request;
      request.mode = message.value("mode", 1);
      request.faces = message.value("faces", false);
      request.fingerprint = message.value("fingerprint", false);
      reading = std::thread([&out, &worker, request] {
        Json answer = OutcomeToJson(worker.Read(request));
        answer["type"] = "answer";
        out.Send(answer);
      });
    } else if (op == "print-faces") {
      PrintFacesRequest request;
      request.dpi = message.value("dpi", request.dpi);
      request.format = message.value("format", request.format);
      reading = std::thread([&out, &worker, request] {
        PrintFacesOutcome faces = worker.PrintFaces(request);
        Json answer{{"type", "answer"}, {"ok", faces.ok}};
        if (faces.ok) {
          answer["faces"] = std::move(faces.answer);
        } else {
          answer["error"] = ErrorToJson(faces.error);
        }
        out.Send(answer);
      });
    }
  }
  if (reading.joinable()) reading.join();
  worker.Stop();
  return 0;
}

}  // namespace idmod_service
