// The worker on Windows: this program started again with the worker switch, its standard input
// and output two anonymous pipes, and nothing else of the service's inherited (no socket). A job
// object ends it with the service.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../core/WorkerProcess.h"

namespace idmod_service {
namespace {

bool WriteAll(HANDLE handle, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool ReadAll(HANDLE handle, char* data, size_t size) {
  while (size > 0) {
    DWORD got = 0;
    if (!ReadFile(handle, data, static_cast<DWORD>(size), &got, nullptr) || got == 0) return false;
    data += got;
    size -= got;
  }
  return true;
}

bool ReadFrame(HANDLE handle, std::string& frame) {
  unsigned char header[4];
  if (!ReadAll(handle, reinterpret_cast<char*>(header), 4)) return false;
  size_t length = FrameLength(header);
  if (length > kMaxFrameBytes) return false;
  frame.resize(length);
  return length == 0 || ReadAll(handle, &frame[0], length);
}

// Every worker belongs to this job; the service's end closes it and ends them.
HANDLE WorkerJob() {
  static HANDLE job = [] {
    HANDLE created = CreateJobObjectW(nullptr, nullptr);
    if (created != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return created;
  }();
  return job;
}

class WinWorker : public WorkerProcess {
 public:
  WinWorker(HANDLE process, DWORD id, HANDLE toChild, HANDLE fromChild)
      : process_(process), id_(id), toChild_(toChild), fromChild_(fromChild) {}
  ~WinWorker() override {
    CloseHandle(toChild_);
    CloseHandle(fromChild_);
    if (!ended_) {
      TerminateProcess(process_, 1);
      WaitForEnd();
    }
    CloseHandle(process_);
  }
  bool Send(const std::string& message) override {
    std::string framed = FrameOf(message);
    return WriteAll(toChild_, framed.data(), framed.size());
  }
  bool Receive(std::string& frame) override { return ReadFrame(fromChild_, frame); }
  void Kill() override { TerminateProcess(process_, 0xDEAD); }
  std::string WaitForEnd() override {
    if (ended_) return end_;
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    ended_ = true;
    char text[64];
    if (code >= 0xC0000000u) {
      std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    } else {
      std::snprintf(text, sizeof text, "exit code %lu", static_cast<unsigned long>(code));
    }
    end_ = text;
    return end_;
  }
  long long Id() const override { return id_; }

 private:
  HANDLE process_;
  DWORD id_;
  HANDLE toChild_;
  HANDLE fromChild_;
  bool ended_ = false;
  std::string end_;
};

class WinParent : public ParentPipe {
 public:
  WinParent(HANDLE in, HANDLE out) : in_(in), out_(out) {}
  bool Send(const std::string& message) override {
    std::string framed = FrameOf(message);
    return WriteAll(out_, framed.data(), framed.size());
  }
  bool Receive(std::string& frame) override { return ReadFrame(in_, frame); }

 private:
  HANDLE in_;
  HANDLE out_;
};

std::string Error(const char* what) {
  return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

std::unique_ptr<WorkerProcess> StartWorkerProcess(std::string& failure) {
  std::vector<wchar_t> self(32768);
  DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  if (length == 0 || length >= self.size()) {
    failure = Error("GetModuleFileNameW");
    return nullptr;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childIn = nullptr, toChild = nullptr, fromChild = nullptr, childOut = nullptr;
  if (!CreatePipe(&childIn, &toChild, &inherit, 0) ||
      !CreatePipe(&fromChild, &childOut, &inherit, 0)) {
    failure = Error("CreatePipe");
    for (HANDLE h : {childIn, toChild, fromChild, childOut}) {
      if (h != nullptr) CloseHandle(h);
    }
    return nullptr;
  }
  SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  std::vector<HANDLE> handed = {childIn, childOut};
  if (errors != nullptr && errors != INVALID_HANDLE_VALUE &&
      SetHandleInformation(errors, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    handed.push_back(errors);
  } else {
    errors = nullptr;
  }

  // Only the pipes are handed down: sockets are inheritable handles on Windows, and a worker
  // holding the service's listening socket would keep its port after the service ended.
  SIZE_T attributeBytes = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeBytes);
  std::vector<char> attributeBuffer(attributeBytes);
  auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
  bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &attributeBytes) &&
                UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                          handed.data(), handed.size() * sizeof(HANDLE), nullptr,
                                          nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = listed ? sizeof startup : sizeof startup.StartupInfo;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = childIn;
  startup.StartupInfo.hStdOutput = childOut;
  startup.StartupInfo.hStdError = errors;
  if (listed) startup.lpAttributeList = attributes;
  std::wstring command = L"\"" + std::wstring(self.data(), length) + L"\" --worker";
  PROCESS_INFORMATION process{};
  BOOL created = CreateProcessW(
      self.data(), &command[0], nullptr, nullptr, TRUE,
      CREATE_NO_WINDOW | CREATE_SUSPENDED | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
      nullptr, &startup.StartupInfo, &process);
  DWORD error = GetLastError();
  if (listed) DeleteProcThreadAttributeList(attributes);
  CloseHandle(childIn);
  CloseHandle(childOut);
  if (!created) {
    failure = "CreateProcessW failed (error " + std::to_string(error) + ")";
    CloseHandle(toChild);
    CloseHandle(fromChild);
    return nullptr;
  }
  if (WorkerJob() != nullptr) AssignProcessToJobObject(WorkerJob(), process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return std::make_unique<WinWorker>(process.hProcess, process.dwProcessId, toChild, fromChild);
}

std::unique_ptr<ParentPipe> OpenParentPipe() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // Anything else the process writes to standard output goes to its error stream instead.
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
  return std::make_unique<WinParent>(in, out);
}

}  // namespace idmod_service
