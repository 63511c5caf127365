// cpp-httplib serves the requests; what it leaves open is bounded here: every connection is read
// through BoundedStream (request head and body sizes, the time a request may take to arrive, the
// idle time between requests), every accepted connection takes a slot of one pool shared by both
// listeners, or is refused at once, and no client (an origin, a program) holds more than its share
// of the slots. A connection whose request was answered before its body was read is closed after
// the answer: the unread body would otherwise be taken for the next request.
#define CPPHTTPLIB_REQUEST_URI_MAX_LENGTH 2048
#define CPPHTTPLIB_HEADER_MAX_LENGTH 4096
// Browsers open connections in bursts; a short accept queue drops them into slow retries.
#define CPPHTTPLIB_LISTEN_BACKLOG 128
#include "HttpService.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "LoopbackSocket.h"
#include "PrintFaces.h"
#include "RequestRules.h"
#include "ServiceErrors.h"
#include "ServiceVersion.h"

namespace idmod_service {
namespace {

using Clock = std::chrono::steady_clock;

// Requests served on one kept-alive connection before it is closed.
constexpr int kRequestsPerConnection = 100;

const char* const kKnownPaths[] = {"/v1/status", "/v1/read", "/v1/events", kPrintFacesPath};

const char* AllowedMethods(const std::string& path) {
  if (path == "/v1/read" || path == kPrintFacesPath) return "POST, OPTIONS";
  return "GET, OPTIONS";
}

bool KnownPath(const std::string& path) {
  return std::find(std::begin(kKnownPaths), std::end(kKnownPaths), path) != std::end(kKnownPaths);
}

// Reads a connection's requests with bounds of its own: cpp-httplib bounds neither the number of
// header lines nor the time a client may take to send them.
class BoundedStream : public httplib::Stream {
 public:
  // Keeps a reference to the limits, so they have to outlive the stream; they live in
  // HttpService::Impl, which outlasts the connection threads.
  BoundedStream(socket_t sock, const HttpLimits& limits) : sock_(sock), limits_(limits) {}

  // Waits between two requests, under the idle limit rather than the request deadline. Bytes left
  // in the buffer by a client that sent its next request early count as readable at once, since
  // select() on the socket would not report them.
  bool WaitReadable(int milliseconds) {
    if (offset_ < length_) return true;
    knownReadable_ = ReadableBefore(Clock::now() + std::chrono::milliseconds(milliseconds));
    return knownReadable_;
  }

  void BeginRequest() {
    deadline_ = Clock::now() + std::chrono::milliseconds(limits_.requestTimeoutMs);
    inHead_ = true;
    bareLineFeed_ = false;
    headBytes_ = 0;
    bodyBytes_ = 0;
    lastFour_ = 0;
  }

  bool HeadTooLarge() const { return headTooLarge_; }
  bool TimedOut() const { return timedOut_; }
  // A line of the head ended by a bare LF: cpp-httplib skips such a line, another reader of
  // HTTP would not.
  bool BareLineFeed() const { return bareLineFeed_; }
  bool PeerGone() const { return offset_ >= length_ && PeerClosed(sock_); }
  bool Spoiled() const { return headTooLarge_ || timedOut_ || bodyTooLarge_; }

  bool is_readable() const override { return offset_ < length_; }
  bool is_writable() const override {
    return WaitWritable(sock_, limits_.requestTimeoutMs * 1000LL) > 0;
  }

  ssize_t read(char* ptr, size_t size) override {
    if (Spoiled()) return -1;
    if (offset_ >= length_ && !Fill()) return -1;
    size_t n = std::min(size, length_ - offset_);
    if (inHead_) {
      size_t i = 0;
      while (i < n) {
        unsigned char c = static_cast<unsigned char>(buffer_[offset_ + i]);
        if (c == '\n' && (lastFour_ & 0xFFu) != '\r') bareLineFeed_ = true;
        lastFour_ = (lastFour_ << 8) | c;
        ++i;
        if (++headBytes_ > limits_.maxHeadBytes) {
          headTooLarge_ = true;
          return -1;
        }
        if ((lastFour_ & 0xFFFFFFFFu) == 0x0D0A0D0Au) {
          inHead_ = false;
          break;
        }
      }
      n = i;
    } else {
      // A body over the limit is answered 413 after it was skipped; past a few times the limit
      // the connection is simply dropped.
      bodyBytes_ += n;
      if (bodyBytes_ > 4 * limits_.maxBodyBytes) {
        bodyTooLarge_ = true;
        return -1;
      }
    }
    std::memcpy(ptr, buffer_ + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }

  // The socket's send time-out bounds a write; a select() before each one would double the
  // socket calls, which cost a round trip to the wine server each.
  ssize_t write(const char* ptr, size_t size) override {
    return SendSome(sock_, ptr, size);
  }

  // Asked for every request; a connection's addresses do not change, and each look-up is a
  // round trip to the wine server.
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    if (remotePort_ < 0) SocketAddresses(sock_, true, remoteIp_, remotePort_);
    ip = remoteIp_;
    port = remotePort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    if (localPort_ < 0) SocketAddresses(sock_, false, localIp_, localPort_);
    ip = localIp_;
    port = localPort_;
  }
  socket_t socket() const override { return sock_; }

 private:
  // Wine's select() may come back empty before its time-out; only the clock ends a wait.
  bool ReadableBefore(Clock::time_point deadline) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      int ready = idmod_service::WaitReadable(sock_, left.count());
      if (ready != 0) return ready > 0;
    }
  }

  bool Fill() {
    // Each socket call costs a round trip to the wine server: a wait that just saw data is not
    // repeated.
    bool readable = knownReadable_ || ReadableBefore(deadline_);
    knownReadable_ = false;
    if (!readable) {
      timedOut_ = true;
      return false;
    }
    SocketSize got = ReceiveSome(sock_, buffer_, sizeof buffer_);
    if (got <= 0) return false;
    offset_ = 0;
    length_ = static_cast<size_t>(got);
    return true;
  }

  socket_t sock_;
  const HttpLimits& limits_;
  char buffer_[4096];
  size_t offset_ = 0;
  size_t length_ = 0;
  Clock::time_point deadline_{};
  bool inHead_ = true;
  size_t headBytes_ = 0;
  size_t bodyBytes_ = 0;
  uint32_t lastFour_ = 0;
  bool headTooLarge_ = false;
  bool timedOut_ = false;
  bool bodyTooLarge_ = false;
  bool bareLineFeed_ = false;
  bool knownReadable_ = false;
  mutable std::string remoteIp_, localIp_;
  mutable int remotePort_ = -1, localPort_ = -1;
};

// The connection being served on this thread, for the error handler and the access log.
thread_local BoundedStream* t_connection = nullptr;
// Set when a request's first bytes are readable, so the logged duration covers its arrival and its
// answer but not the idle wait before it.
thread_local Clock::time_point t_requestStart{};
// Set while the accepting thread hands over a connection that has no slot.
thread_local bool t_refuse = false;

// What the answer to the request being served must do to its connection.
struct RequestState {
  bool declaresBody = false;  // Content-Length above 0 or a Transfer-Encoding
  bool bodyTaken = false;     // cpp-httplib read the whole body before the handler ran
  bool closeAfter = false;    // the connection ends with this answer
};
thread_local RequestState t_request;
// The share of the slots this connection counts under; empty before its first request.
thread_local std::string t_shareKey;

// Answers after which cpp-httplib may not have read the whole request, or the client is not
// speaking HTTP as the service does.
bool ClosesConnection(int status) {
  switch (status) {
    case 400:
    case 408:
    case 413:
    case 414:
    case 416:
    case 431:
    case 500:
      return true;
    default:
      return false;
  }
}

// At most this much of what a client still sends after an answer that closes its connection is
// read and dropped, and for at most this long.
constexpr size_t kDrainBytes = 256 * 1024;
constexpr int kDrainMs = 1000;

// Answers refused connections with 503 and lets the answer arrive before the socket closes: a
// socket closed with the request still unread resets the connection and the client never sees
// why.
class RefusalLine {
 public:
  RefusalLine() : thread_([this] { Run(); }) {}
  ~RefusalLine() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Refuse(socket_t sock) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.size() >= 256) {
        CloseAtOnce(sock);
        return;
      }
      queue_.push_back(sock);
    }
    wake_.notify_all();
  }

 private:
  void Run() {
    ServiceError error = MakeError(ErrorKind::TooManyConnections,
                                   "Every connection of the service is in use; try again later.");
    std::string body = JsonText(ErrorJson(error));
    std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
        "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    for (;;) {
      socket_t sock;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        sock = queue_.front();
        queue_.pop_front();
      }
      SendSome(sock, answer.data(), answer.size());
      CloseAfterDraining(sock, 64 * 1024, 200);
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<socket_t> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

// One pool of connection threads for both listeners; its size is the connection limit.
class ConnectionPool {
 public:
  explicit ConnectionPool(size_t threads) : limit_(threads) {
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~ConnectionPool() { Shutdown(); }

  // Either queues the connection for a pool thread or runs its job right here as a refusal. The
  // job is run in both cases because it alone carries the socket, which would otherwise stay open.
  void Enqueue(std::function<void()> fn) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // inFlight_ counts queued and running jobs together, so a job is accepted only if a thread
      // is free for it or just becoming free. With 64 threads and 64 connections open the 65th is
      // refused rather than left waiting behind a long event stream.
      if (!stopping_ && inFlight_ < limit_) {
        ++inFlight_;
        jobs_.push_back(std::move(fn));
        lock.unlock();
        wake_.notify_one();
        return;
      }
    }
    // The flag is thread-local and set only around this call; GuardedServer reads it on the same
    // thread and passes the socket to RefusalLine instead of serving it.
    t_refuse = true;
    fn();
    t_refuse = false;
  }

  // Takes no more jobs, lets the accepted ones finish and joins the threads. It waits for as long
  // as a connection is being served, so HttpService::Stop first ends the streams and sockets. A
  // later call, such as the destructor's, returns at once.
  void Shutdown() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        // An empty queue after the wait means the pool is stopping; jobs accepted before that are
        // still run.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
      // The slot is given back only after the job has returned, thus after its socket was closed.
      std::lock_guard<std::mutex> lock(mutex_);
      --inFlight_;
    }
  }
  size_t limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  size_t inFlight_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// cpp-httplib owns and deletes one task queue per listening server, while the pool is shared by
// two. This thin handle is what it may delete.
class PoolHandle : public httplib::TaskQueue {
 public:
  explicit PoolHandle(ConnectionPool& pool) : pool_(pool) {}
  void enqueue(std::function<void()> fn) override { pool_.Enqueue(std::move(fn)); }
  // Empty because one listener's end must not stop the pool under the other; HttpService::Stop
  // shuts the pool down itself.
  void shutdown() override {}

 private:
  ConnectionPool& pool_;
};

class GuardedServer : public httplib::Server {
 public:
  GuardedServer(const HttpLimits& limits, RefusalLine& refusals, ConnectionShares& shares)
      : limits_(limits), refusals_(refusals), shares_(shares) {}

  // Wakes every connection's wait so that a stop does not wait for idle clients.
  void ShutDownConnections() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (socket_t sock : open_) ShutdownBoth(sock);
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    if (t_refuse) {
      refusals_.Refuse(sock);
      return false;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_.insert(sock);
    }
#if defined(_WIN32)
    SetHandleInformation(reinterpret_cast<HANDLE>(sock), HANDLE_FLAG_INHERIT, 0);
#endif
    // An answer's head and body go out as two writes; without this the body waits for the
    // client's delayed acknowledgement of the head.
    int noDelay = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof noDelay);
    // A read's answer (some 50 KB with faces) then leaves in one write.
    int sendBuffer = 512 * 1024;
    setsockopt(sock, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer),
               sizeof sendBuffer);
    BoundedStream stream(sock, limits_);
    t_connection = &stream;
    bool answeredEarly = false;
    for (int served = 0; served < kRequestsPerConnection; ++served) {
      if (!stream.WaitReadable(limits_.idleTimeoutMs)) break;
      stream.BeginRequest();
      t_requestStart = Clock::now();
      t_request = RequestState();
      bool closed = false;
      bool written = process_request(stream, served + 1 == kRequestsPerConnection, closed, nullptr);
      answeredEarly = t_request.closeAfter || stream.Spoiled();
      if (!written || closed || answeredEarly) break;
    }
    t_connection = nullptr;
    if (!t_shareKey.empty()) {
      shares_.Give(t_shareKey);
      t_shareKey.clear();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_.erase(sock);
    }
    if (answeredEarly) {
      CloseAfterDraining(sock, kDrainBytes, kDrainMs);
    } else {
      CloseAtOnce(sock);
    }
    return true;
  }

  const HttpLimits& limits_;
  RefusalLine& refusals_;
  ConnectionShares& shares_;
  std::mutex mutex_;
  std::set<socket_t> open_;
};

void SendJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(JsonText(body), "application/json; charset=utf-8");
}

void SendError(httplib::Response& res, const ServiceError& error) {
  SendJson(res, HttpStatusOf(error), ErrorJson(error));
}

Json StatusJson(const StatusSnapshot& s) {
  Json status;
  status["service"]["version"] = kServiceVersion;
  if (s.libraryLoaded) {
    status["library"]["version"] = s.libraryVersion;
    status["library"]["versionText"] = std::to_string(s.libraryVersion / 10000) + "." +
                                       std::to_string(s.libraryVersion / 100 % 100) + "." +
                                       std::to_string(s.libraryVersion % 100);
  } else {
    status["library"] = nullptr;
  }
  status["modules"]["reader"] = s.readerModule;
  status["modules"]["photo"] = s.photoModule;
  status["reader"]["port"] = s.port ? Json(*s.port) : Json(nullptr);
  status["reader"]["open"] = s.portOpen;
  status["securityModuleId"] = s.securityModuleId ? Json(*s.securityModuleId) : Json(nullptr);
  status["cardPresent"] = s.cardPresent;
  status["worker"]["restarts"] = s.workerRestarts;
  status["worker"]["lastFault"] = s.lastFault ? Json(*s.lastFault) : Json(nullptr);
  return status;
}

// Fills the request from the body, or returns false with a sentence for the client. The request
// may be half filled on failure, so the caller must drop it then.
bool ParseReadRequest(const std::string& body, ReadRequest& request, std::string& problem) {
  // An empty or blank body is a valid request that keeps the defaults of ReadRequest; Guard relies
  // on this for a POST without a body.
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) return true;
  // With exceptions switched off, text that is not JSON comes back as a discarded value and is
  // answered as a bad request.
  Json options = Json::parse(body, nullptr, false);
  if (options.is_discarded() || !options.is_object()) {
    problem = "The body is not a JSON object.";
    return false;
  }
  for (auto& [name, value] : options.items()) {
    if (name == "mode") {
      // The range is tested on the wide type before the value is narrowed to int. A fraction such
      // as 1.0 is not an integer to the parser and is refused as well.
      if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 4) {
        problem = "mode must be a read mode from 1 to 4.";
        return false;
      }
      request.mode = value.get<int>();
    } else if (name == "faces" || name == "fingerprint") {
      if (!value.is_boolean()) {
        problem = name + " must be true or false.";
        return false;
      }
      (name == "faces" ? request.faces : request.fingerprint) = value.get<bool>();
    } else {
      problem =
          "Unknown member " + name.substr(0, 40) + "; a read takes mode, faces and fingerprint.";
      return false;
    }
  }
  // Checked after the loop because mode and faces depend on each other and either may be seen
  // first.
  if (request.faces && request.mode != 1) {
    problem = "Faces are drawn only in read mode 1.";
    return false;
  }
  return true;
}

}  // namespace

// Answers what no endpoint took: 405 with the Allow header for a known path, 404 for the rest. The
// method is the client's text, so at most 10 characters of it are repeated.
void Other(const httplib::Request& req, httplib::Response& res) {
  if (KnownPath(req.path)) {
    res.set_header("Allow", AllowedMethods(req.path));
    SendError(res, MakeError(ErrorKind::MethodNotAllowed,
                             "The endpoint does not take " + req.method.substr(0, 10) + "."));
  } else {
    SendError(res, MakeError(ErrorKind::NotFound, "There is no such endpoint."));
  }
}

struct HttpService::Impl {
  Impl(const ServiceSettings& s, const HttpLimits& l, ReaderAccess& w, EventHub& e, AccessLog& a)
      : settings(s),
        limits(l),
        worker(w),
        events(e),
        log(a),
        pool(l.maxConnections) {}

  void Configure(GuardedServer& server);
  httplib::Server::HandlerResponse Guard(const httplib::Request& req, httplib::Response& res);
  void Events(const httplib::Request& req, httplib::Response& res);
  void Read(const std::string& body, httplib::Response& res);
  void AnswerPrintFaces(const std::string& body, httplib::Response& res) {
    const PrintFacesOutcome outcome = PrintFaces(worker, body);
    outcome.ok ? SendJson(res, 200, outcome.answer) : SendError(res, outcome.error);
  }

  ServiceSettings settings;
  HttpLimits limits;
  ReaderAccess& worker;
  EventHub& events;
  AccessLog& log;
  RefusalLine refusals;
  ConnectionShares shares;
  ConnectionPool pool;
  std::vector<std::unique_ptr<GuardedServer>> servers;
  std::vector<std::thread> listeners;
  std::vector<std::string> addresses;
};

HeaderLines HeadOf(const httplib::Request& req) {
  HeaderLines lines;
  for (const auto& [name, value] : req.headers) lines.emplace_back(name, value);
  return lines;
}

httplib::Server::HandlerResponse HttpService::Impl::Guard(const httplib::Request& req,
                                                          httplib::Response& res) {
  using R = httplib::Server::HandlerResponse;
  HeaderLines head = HeadOf(req);
  HeadVerdict verdict = JudgeHead(head, limits.maxBodyBytes);
  t_request.declaresBody = verdict.declaresBody;
  if (t_connection != nullptr && t_connection->BareLineFeed()) {
    verdict.kind = HeadVerdict::Malformed;
    verdict.problem = "A line of the request's head does not end with CR LF.";
  }
  if (verdict.kind != HeadVerdict::Fine) {
    t_request.closeAfter = true;
    SendError(res, MakeError(verdict.kind == HeadVerdict::TooLarge ? ErrorKind::TooLarge
                                                                   : ErrorKind::BadRequest,
                             verdict.problem));
    return R::Handled;
  }
  // Counted before anything is refused: a refused request's connection holds a slot as long as
  // an accepted one's.
  Asker asker = AskerOf(head);
  std::string key = ShareKey(asker, req.get_header_value("Origin"), req.remote_addr);
  if (key != t_shareKey) {
    size_t share =
        asker == Asker::LocalProgram ? limits.connectionsPerProgram : limits.connectionsPerOrigin;
    if (!shares.Take(key, share)) {
      t_request.closeAfter = true;
      res.set_header("Retry-After", "1");
      SendError(res, MakeError(ErrorKind::TooManyConnections,
                               "This client holds its share of the service's connections; close "
                               "one or try again later."));
      return R::Handled;
    }
    if (!t_shareKey.empty()) shares.Give(t_shareKey);
    t_shareKey = key;
  }
  // A page on a name that resolves to 127.0.0.1 (DNS rebinding) still sends its own name.
  if (!LoopbackHost(req.get_header_value("Host"))) {
    SendError(res,
              MakeError(ErrorKind::ForbiddenHost,
                        "The Host header must name the loopback: localhost, 127.0.0.1 or [::1]."));
    return R::Handled;
  }
  if (req.has_header("Origin")) {
    const std::string origin = req.get_header_value("Origin");
    if (!OriginAllowed(settings, origin)) {
      SendError(res, MakeError(ErrorKind::ForbiddenOrigin,
                               "The page's origin is not one the service is set to serve."));
      return R::Handled;
    }
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
  }
  // A browser's request without an Origin comes from an <img>, a <script> or the address bar:
  // whatever page made it, the service cannot tell whether it may have a card.
  bool cardPath = req.path == "/v1/read" || req.path == "/v1/events";
  if (cardPath && (asker == Asker::BrowserNoCors ||
                   (asker == Asker::BrowserOwn && req.path == "/v1/read"))) {
    SendError(res, MakeError(ErrorKind::ForbiddenOrigin,
                             "A browser's request without an Origin is not served here; pages "
                             "use fetch or EventSource from an allowed origin."));
    return R::Handled;
  }
  // A request without Content-Length or Transfer-Encoding has no body; cpp-httplib would wait for
  // one until the connection closes, so it is answered here.
  bool mayHaveBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                     req.method == "DELETE";
  if (mayHaveBody && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
    if (req.path == "/v1/read" && req.method == "POST") {
      Read(std::string(), res);
    } else if (req.path == kPrintFacesPath && req.method == "POST") {
      AnswerPrintFaces(std::string(), res);
    } else {
      Other(req, res);
    }
    return R::Handled;
  }
  if (req.method == "OPTIONS") {
    if (!KnownPath(req.path)) {
      SendError(res, MakeError(ErrorKind::NotFound, "There is no such endpoint."));
      return R::Handled;
    }
    res.status = 204;
    res.set_header("Allow", AllowedMethods(req.path));
    if (req.has_header("Origin")) {
      res.set_header("Access-Control-Allow-Methods", "GET, POST");
      res.set_header("Access-Control-Allow-Headers", "Content-Type");
      res.set_header("Access-Control-Max-Age", "600");
      if (req.get_header_value("Access-Control-Request-Private-Network") == "true") {
        res.set_header("Access-Control-Allow-Private-Network", "true");
      }
    }
    return R::Handled;
  }
  return R::Unhandled;
}

void HttpService::Impl::Read(const std::string& body, httplib::Response& res) {
  if (body.size() > limits.maxBodyBytes) {
    SendError(res, MakeError(ErrorKind::TooLarge, "The request's body is too large."));
    return;
  }
  ReadRequest request;
  std::string problem;
  if (!ParseReadRequest(body, request, problem)) {
    SendError(res, MakeError(ErrorKind::BadRequest, problem));
    return;
  }
  ReadOutcome outcome = worker.Read(request);
  if (!outcome.ok) {
    SendError(res, outcome.error);
    return;
  }
  events.HostRead(outcome.card);
  char timing[64];
  std::snprintf(timing, sizeof timing, "library;dur=%.3f", outcome.libraryMs);
  res.set_header("Server-Timing", timing);
  SendJson(res, 200, outcome.card);
}

void HttpService::Impl::Events(const httplib::Request& req, httplib::Response& res) {
  // Card data only for a page of an allowed origin (the guard refused the others) or a program
  // on this machine; a browser's own request without an origin gets the events without the card.
  bool mayReceiveCardData = req.has_header("Origin") || AskerOf(HeadOf(req)) == Asker::LocalProgram;
  uint64_t id = events.Join(mayReceiveCardData);
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Accel-Buffering", "no");
  auto first = std::make_shared<bool>(true);
  auto lastWrite = std::make_shared<Clock::time_point>(Clock::now());
  EventHub* hub = &events;
  auto keepAlive = std::chrono::milliseconds(limits.keepAliveCommentMs);
  auto goneCheck = std::chrono::milliseconds(limits.goneListenerCheckMs);
  res.set_chunked_content_provider(
      "text/event-stream; charset=utf-8",
      [hub, id, first, lastWrite, keepAlive, goneCheck](size_t, httplib::DataSink& sink) {
        if (*first) {
          *first = false;
          static const char kHello[] = "retry: 2000\n: listening\n\n";
          return sink.write(kHello, sizeof kHello - 1);
        }
        for (;;) {
          std::string out;
          switch (hub->Take(id, goneCheck, out)) {
            case EventHub::Wait::Events:
              *lastWrite = Clock::now();
              return sink.write(out.data(), out.size());
            case EventHub::Wait::Timeout:
              // A listener that went away frees its slot now, not when a write finally fails.
              if (t_connection != nullptr && t_connection->PeerGone()) return false;
              if (Clock::now() - *lastWrite >= keepAlive) {
                *lastWrite = Clock::now();
                out = ": keep-alive\n\n";
                return sink.write(out.data(), out.size());
              }
              continue;
            case EventHub::Wait::Gone:
              return false;
          }
        }
      },
      [hub, id](bool) { hub->Leave(id); });
}

void HttpService::Impl::Configure(GuardedServer& server) {
  using R = httplib::Server::HandlerResponse;
  server.new_task_queue = [this] { return new PoolHandle(pool); };
  server.set_payload_max_length(limits.maxBodyBytes);
  server.set_keep_alive_timeout(limits.idleTimeoutMs / 1000);
  server.set_keep_alive_max_count(kRequestsPerConnection);
  server.set_read_timeout(limits.requestTimeoutMs / 1000, 0);
  server.set_write_timeout(limits.requestTimeoutMs / 1000, 0);
  // Another program may not bind the same port beside the service and take its requests.
#if defined(_WIN32)
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
    // A worker process started later must not inherit the listening socket.
    SetHandleInformation(reinterpret_cast<HANDLE>(sock), HANDLE_FLAG_INHERIT, 0);
  });
#else
  // cpp-httplib's own choice on Linux, SO_REUSEPORT, would let any process of the same user
  // listen beside the service; SO_REUSEADDR alone still lets a restart bind at once while the
  // last connections linger.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
#endif
  server.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return Guard(req, res); });
  // A client that waits for "100 Continue" before it sends the body is judged on its head first:
  // a refusal goes out in place of the go-ahead, and the body is never read.
  server.set_expect_100_continue_handler(
      [this](const httplib::Request& req, httplib::Response& res) {
        httplib::Response verdict;
        verdict.status = -1;
        if (Guard(req, verdict) == R::Unhandled) return 100;
        t_request.closeAfter = t_request.closeAfter || t_request.declaresBody;
        res = verdict;
        return res.status;
      });
  // Decided once the answer is known, before its head is written: an answer that leaves bytes of
  // the request unread, or one to a client that does not speak HTTP as the service does, ends the
  // connection.
  server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (!t_request.closeAfter && !(t_request.declaresBody && !t_request.bodyTaken) &&
        !ClosesConnection(res.status)) {
      return;
    }
    t_request.closeAfter = true;
    res.headers.erase("Keep-Alive");
    res.headers.erase("Connection");
    res.set_header("Connection", "close");
  });

  server.Get("/v1/status", [this](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, StatusJson(worker.Status()));
  });
  server.Post("/v1/read", [this](const httplib::Request& req, httplib::Response& res) {
    t_request.bodyTaken = true;
    Read(req.body, res);
  });
  server.Get("/v1/events",
             [this](const httplib::Request& req, httplib::Response& res) { Events(req, res); });
  server.Post(kPrintFacesPath, [this](const httplib::Request& req, httplib::Response& res) {
    AnswerPrintFaces(req.body, res);
  });

  auto other = [](const httplib::Request& req, httplib::Response& res) { Other(req, res); };
  server.Get(".*", other);
  server.Post(".*", other);
  server.Put(".*", other);
  server.Patch(".*", other);
  server.Delete(".*", other);

  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                   httplib::Response& res) {
    if (!res.body.empty()) return R::Unhandled;
    ServiceError error = MakeError(ErrorKind::BadRequest, "The request is not well-formed HTTP.");
    if (t_connection != nullptr && t_connection->HeadTooLarge()) {
      error = MakeError(ErrorKind::TooLarge, "The request's headers are too large.");
      error.httpStatus = 431;
    } else if (t_connection != nullptr && t_connection->TimedOut()) {
      error = MakeError(ErrorKind::BadRequest, "The request did not arrive in time.");
      error.httpStatus = 408;
    } else if (res.status == 413) {
      error = MakeError(ErrorKind::TooLarge, "The request's body is too large.");
    } else if (res.status == 414) {
      error = MakeError(ErrorKind::TooLarge, "The request line is too long.");
      error.httpStatus = 414;
    } else if (res.status == 416) {
      error = MakeError(ErrorKind::BadRequest, "The Range header is not one the service reads.");
      error.httpStatus = 416;
    } else if (res.status == 404) {
      error = MakeError(ErrorKind::NotFound, "There is no such endpoint.");
    } else if (res.status >= 500) {
      error = MakeError(ErrorKind::Library, "The service failed to answer.");
      error.httpStatus = res.status;
      error.libraryStatus = "ServiceFailure";
    }
    (void)req;
    SendError(res, error);
    return R::Handled;
  }));
  server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t_requestStart).count();
    log.Request(req.remote_addr, req.method, req.path, res.status, ms);
  });
}

HttpService::HttpService(const ServiceSettings& settings, const HttpLimits& limits,
                         ReaderAccess& worker, EventHub& events, AccessLog& log)
    : impl_(std::make_unique<Impl>(settings, limits, worker, events, log)) {}

HttpService::~HttpService() { Stop(); }

bool HttpService::Start(std::string& failure, std::vector<std::string>& notes) {
  (void)notes;
  // Every address or none: a client told to use one the service lacks would reach whatever
  // program holds it instead.
  for (const char* address : {"127.0.0.1", "::1"}) {
    auto server = std::make_unique<GuardedServer>(impl_->limits, impl_->refusals, impl_->shares);
    impl_->Configure(*server);
    std::string shown = std::string(address) == "::1" ? "[::1]" : address;
    if (!server->bind_to_port(address, impl_->settings.port)) {
      std::string reason = ListenFailure(address, impl_->settings.port);
      failure = "cannot listen on " + shown + " port " + std::to_string(impl_->settings.port) +
                ": " + (reason.empty() ? "the address could not be bound" : reason);
      impl_->servers.clear();
      impl_->addresses.clear();
      return false;
    }
    impl_->servers.push_back(std::move(server));
    impl_->addresses.push_back("http://" + shown + ":" + std::to_string(impl_->settings.port));
  }
  for (auto& server : impl_->servers) {
    GuardedServer* raw = server.get();
    impl_->listeners.emplace_back([raw] { raw->listen_after_bind(); });
  }
  return true;
}

std::vector<std::string> HttpService::Addresses() const { return impl_->addresses; }

// The order matters. Listeners end first so no new connection arrives, then the hub wakes event
// streams and the sockets wake idle waits, and only then can the pool's threads be joined. The
// servers go last, because running jobs use them. A second call finds the lists empty.
void HttpService::Stop() {
  if (!impl_) return;
  for (auto& server : impl_->servers) server->stop();
  for (auto& thread : impl_->listeners) thread.join();
  impl_->listeners.clear();
  impl_->events.Close();
  for (auto& server : impl_->servers) server->ShutDownConnections();
  impl_->pool.Shutdown();
  impl_->servers.clear();
}

}  // namespace idmod_service
