// The worker process: this program started again with the worker switch, so that the reader
// library and the vendor's module run apart from the service. A hang or a crash inside the module
// then ends the worker, never the service. Requests and results cross the worker's standard input
// and output as frames (a 4-byte length, then JSON text); nothing crosses the disk.
#pragma once

#include <memory>
#include <string>

namespace idmod_service {

// The command-line switch that makes the program a worker.
constexpr const char* kWorkerSwitch = "--worker";

// The service's side of one worker. The platform shell implements it.
class WorkerProcess {
 public:
  virtual ~WorkerProcess() = default;
  // One message to the worker, framed; false when the pipe is gone.
  virtual bool Send(const std::string& message) = 0;
  // The worker's next frame; false once its output ends (it exited, crashed or was ended).
  virtual bool Receive(std::string& frame) = 0;
  // Ends the worker at once.
  virtual void Kill() = 0;
  // Waits for the worker's end and says how it ended ("exit code 0", "killed by signal 11").
  virtual std::string WaitForEnd() = 0;
  virtual long long Id() const = 0;
};

// Starts this program as a worker; null and `failure` when it cannot.
std::unique_ptr<WorkerProcess> StartWorkerProcess(std::string& failure);

// The worker's side: its standard input and output, kept from everything else the process might
// print. The platform shell implements it.
class ParentPipe {
 public:
  virtual ~ParentPipe() = default;
  // One message to the service, framed.
  virtual bool Send(const std::string& message) = 0;
  virtual bool Receive(std::string& frame) = 0;
};
std::unique_ptr<ParentPipe> OpenParentPipe();

// The frame around a message: a 4-byte little-endian length, then the bytes.
std::string FrameOf(const std::string& message);
// Frames longer than this are not believed: faces for print as bitmaps at 600 dpi are some 20 MB.
constexpr size_t kMaxFrameBytes = 64 * 1024 * 1024;
size_t FrameLength(const unsigned char header[4]);

// The worker's program: reads the start frame, loads the library, runs ReaderWorker and answers
// frames until told to stop or its input ends. Returns the exit code.
int RunWorker(const std::string& programFolderUtf8, ParentPipe& parent);

}  // namespace idmod_service
