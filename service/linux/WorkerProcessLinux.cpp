// The worker on Linux: /proc/self/exe started again with the worker switch over two pipes. The
// child keeps no descriptor of the service's (no listening socket, no connection) and dies with
// the service.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "../core/WorkerProcess.h"

namespace idmod_service {
namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, size_t size) {
  while (size > 0) {
    ssize_t n = read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadFrame(int fd, std::string& frame) {
  unsigned char header[4];
  if (!ReadAll(fd, reinterpret_cast<char*>(header), 4)) return false;
  size_t length = FrameLength(header);
  if (length > kMaxFrameBytes) return false;
  frame.resize(length);
  return length == 0 || ReadAll(fd, &frame[0], length);
}

class LinuxWorker : public WorkerProcess {
 public:
  LinuxWorker(pid_t pid, int toChild, int fromChild)
      : pid_(pid), toChild_(toChild), fromChild_(fromChild) {}
  ~LinuxWorker() override {
    close(toChild_);
    close(fromChild_);
    if (!reaped_) {
      kill(pid_, SIGKILL);
      WaitForEnd();
    }
  }
  bool Send(const std::string& message) override {
    std::string framed = FrameOf(message);
    return WriteAll(toChild_, framed.data(), framed.size());
  }
  bool Receive(std::string& frame) override { return ReadFrame(fromChild_, frame); }
  void Kill() override {
    if (!reaped_) kill(pid_, SIGKILL);
  }
  std::string WaitForEnd() override {
    if (reaped_) return end_;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    if (WIFSIGNALED(status)) {
      end_ = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
             strsignal(WTERMSIG(status)) + ")";
    } else {
      end_ = "exit code " + std::to_string(WEXITSTATUS(status));
    }
    return end_;
  }
  long long Id() const override { return pid_; }

 private:
  pid_t pid_;
  int toChild_;
  int fromChild_;
  bool reaped_ = false;
  std::string end_;
};

class LinuxParent : public ParentPipe {
 public:
  LinuxParent(int in, int out) : in_(in), out_(out) {}
  bool Send(const std::string& frame) override {
    std::string framed = FrameOf(frame);
    return WriteAll(out_, framed.data(), framed.size());
  }
  bool Receive(std::string& frame) override { return ReadFrame(in_, frame); }

 private:
  int in_;
  int out_;
};

}  // namespace

std::unique_ptr<WorkerProcess> StartWorkerProcess(std::string& failure) {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    failure = std::string("cannot find this program: ") + std::strerror(errno);
    return nullptr;
  }
  self[length] = '\0';
  int down[2];
  int up[2];
  if (pipe2(down, O_CLOEXEC) != 0) {
    failure = std::string("pipe: ") + std::strerror(errno);
    return nullptr;
  }
  if (pipe2(up, O_CLOEXEC) != 0) {
    failure = std::string("pipe: ") + std::strerror(errno);
    close(down[0]);
    close(down[1]);
    return nullptr;
  }
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  int highest = files.rlim_cur == RLIM_INFINITY || files.rlim_cur > 65536
                    ? 65536
                    : static_cast<int>(files.rlim_cur);
  pid_t parent = getpid();
  char* const argv[] = {self, const_cast<char*>(kWorkerSwitch), nullptr};
  pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec in a process with threads.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(down[0], 0);
    dup2(up[1], 1);
    // close_range where the kernel has it (5.9 on); an older C library's headers may not name
    // it, and an older kernel refuses it: then one descriptor at a time.
#if defined(__NR_close_range)
    if (syscall(__NR_close_range, 3, ~0U, 0) != 0)
#endif
    {
      for (int fd = 3; fd < highest; ++fd) close(fd);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(self, argv);
    _exit(127);
  }
  int error = errno;
  close(down[0]);
  close(up[1]);
  if (pid < 0) {
    failure = std::string("fork: ") + std::strerror(error);
    close(down[1]);
    close(up[0]);
    return nullptr;
  }
  return std::make_unique<LinuxWorker>(pid, down[1], up[0]);
}

std::unique_ptr<ParentPipe> OpenParentPipe() {
  // The frames keep standard output to themselves: anything else printed goes to stderr.
  int in = dup(0);
  int out = dup(1);
  fcntl(in, F_SETFD, FD_CLOEXEC);
  fcntl(out, F_SETFD, FD_CLOEXEC);
  dup2(2, 1);
  int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, 0);
    close(null);
  }
  return std::make_unique<LinuxParent>(in, out);
}

}  // namespace idmod_service
