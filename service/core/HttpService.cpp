// cpp-httplib serves the requests; what it leaves open is bounded here: every connection is read
// through BoundedStream (request head and body sizes, the time a request may take to arrive, the
// idle time between requests) and every accepted connection takes a slot of one pool shared by
// both listeners, or is refused at once.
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
  BoundedStream(socket_t sock, const HttpLimits& limits) : sock_(sock), limits_(limits) {}

  bool WaitReadable(int milliseconds) {
    if (offset_ < length_) return true;
    knownReadable_ = ReadableBefore(Clock::now() + std::chrono::milliseconds(milliseconds));
    return knownReadable_;
  }

  void BeginRequest() {
    deadline_ = Clock::now() + std::chrono::milliseconds(limits_.requestTimeoutMs);
    inHead_ = true;
    headBytes_ = 0;
    bodyBytes_ = 0;
    lastFour_ = 0;
  }

  bool HeadTooLarge() const { return headTooLarge_; }
  bool TimedOut() const { return timedOut_; }
  bool Spoiled() const { return headTooLarge_ || timedOut_ || bodyTooLarge_; }

  bool is_readable() const override { return offset_ < length_; }
  bool is_writable() const override {
    return httplib::detail::select_write(sock_, limits_.requestTimeoutMs / 1000, 0) > 0;
  }

  ssize_t read(char* ptr, size_t size) override {
    if (Spoiled()) return -1;
    if (offset_ >= length_ && !Fill()) return -1;
    size_t n = std::min(size, length_ - offset_);
    if (inHead_) {
      size_t i = 0;
      while (i < n) {
        lastFour_ = (lastFour_ << 8) | static_cast<unsigned char>(buffer_[offset_ + i]);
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
    return httplib::detail::send_socket(sock_, ptr, size, 0);
  }

  // Asked for every request; a connection's addresses do not change, and each look-up is a
  // round trip to the wine server.
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    if (remotePort_ < 0) httplib::detail::get_remote_ip_and_port(sock_, remoteIp_, remotePort_);
    ip = remoteIp_;
    port = remotePort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    if (localPort_ < 0) httplib::detail::get_local_ip_and_port(sock_, localIp_, localPort_);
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
      ssize_t ready =
          httplib::detail::select_read(sock_, left.count() / 1000000, left.count() % 1000000);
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
    ssize_t got = httplib::detail::read_socket(sock_, buffer_, sizeof buffer_, 0);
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
  bool knownReadable_ = false;
  mutable std::string remoteIp_, localIp_;
  mutable int remotePort_ = -1, localPort_ = -1;
};

// The connection being served on this thread, for the error handler and the access log.
thread_local BoundedStream* t_connection = nullptr;
thread_local Clock::time_point t_requestStart{};
// Set while the accepting thread hands over a connection that has no slot.
thread_local bool t_refuse = false;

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
        httplib::detail::close_socket(sock);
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
      httplib::detail::send_socket(sock, answer.data(), answer.size(), 0);
      httplib::detail::shutdown_socket(sock);
      char sink[2048];
      auto until = Clock::now() + std::chrono::milliseconds(200);
      while (Clock::now() < until && httplib::detail::select_read(sock, 0, 50000) > 0 &&
             httplib::detail::read_socket(sock, sink, sizeof sink, 0) > 0) {
      }
      httplib::detail::close_socket(sock);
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

  void Enqueue(std::function<void()> fn) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!stopping_ && inFlight_ < limit_) {
        ++inFlight_;
        jobs_.push_back(std::move(fn));
        lock.unlock();
        wake_.notify_one();
        return;
      }
    }
    t_refuse = true;
    fn();
    t_refuse = false;
  }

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
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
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

class PoolHandle : public httplib::TaskQueue {
 public:
  explicit PoolHandle(ConnectionPool& pool) : pool_(pool) {}
  void enqueue(std::function<void()> fn) override { pool_.Enqueue(std::move(fn)); }
  void shutdown() override {}

 private:
  ConnectionPool& pool_;
};

class GuardedServer : public httplib::Server {
 public:
  GuardedServer(const HttpLimits& limits, RefusalLine& refusals)
      : limits_(limits), refusals_(refusals) {}

  // Wakes every connection's wait so that a stop does not wait for idle clients.
  void ShutDownConnections() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (socket_t sock : open_) httplib::detail::shutdown_socket(sock);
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
    for (int served = 0; served < kRequestsPerConnection; ++served) {
      if (!stream.WaitReadable(limits_.idleTimeoutMs)) break;
      stream.BeginRequest();
      t_requestStart = Clock::now();
      bool closed = false;
      bool written = process_request(stream, served + 1 == kRequestsPerConnection, closed, nullptr);
      if (!written || closed || stream.Spoiled()) break;
    }
    t_connection = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_.erase(sock);
    }
    httplib::detail::shutdown_socket(sock);
    httplib::detail::close_socket(sock);
    return true;
  }

  const HttpLimits& limits_;
  RefusalLine& refusals_;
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
  return status;
}

bool ParseReadRequest(const std::string& body, ReadRequest& request, std::string& problem) {
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) return true;
  Json options = Json::parse(body, nullptr, false);
  if (options.is_discarded() || !options.is_object()) {
    problem = "The body is not a JSON object.";
    return false;
  }
  for (auto& [name, value] : options.items()) {
    if (name == "mode") {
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
  if (request.faces && request.mode != 1) {
    problem = "Faces are drawn only in read mode 1.";
    return false;
  }
  return true;
}

}  // namespace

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
  Impl(const ServiceSettings& s, const HttpLimits& l, ReaderWorker& w, EventHub& e, AccessLog& a)
      : settings(s), limits(l), worker(w), events(e), log(a), pool(l.maxConnections) {}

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
  ReaderWorker& worker;
  EventHub& events;
  AccessLog& log;
  RefusalLine refusals;
  ConnectionPool pool;
  std::vector<std::unique_ptr<GuardedServer>> servers;
  std::vector<std::thread> listeners;
};

httplib::Server::HandlerResponse HttpService::Impl::Guard(const httplib::Request& req,
                                                          httplib::Response& res) {
  using R = httplib::Server::HandlerResponse;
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
  char timing[64];
  std::snprintf(timing, sizeof timing, "library;dur=%.3f", outcome.libraryMs);
  res.set_header("Server-Timing", timing);
  SendJson(res, 200, outcome.card);
}

void HttpService::Impl::Events(const httplib::Request& req, httplib::Response& res) {
  bool mayReceiveCardData =
      !req.has_header("Origin") || OriginAllowed(settings, req.get_header_value("Origin"));
  uint64_t id = events.Join(mayReceiveCardData);
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Accel-Buffering", "no");
  auto first = std::make_shared<bool>(true);
  EventHub* hub = &events;
  int keepAliveMs = limits.keepAliveCommentMs;
  res.set_chunked_content_provider(
      "text/event-stream; charset=utf-8",
      [hub, id, first, keepAliveMs](size_t, httplib::DataSink& sink) {
        if (*first) {
          *first = false;
          static const char kHello[] = "retry: 2000\n: listening\n\n";
          return sink.write(kHello, sizeof kHello - 1);
        }
        std::string out;
        switch (hub->Take(id, std::chrono::milliseconds(keepAliveMs), out)) {
          case EventHub::Wait::Events:
            return sink.write(out.data(), out.size());
          case EventHub::Wait::Timeout:
            out = ": keep-alive\n\n";
            return sink.write(out.data(), out.size());
          case EventHub::Wait::Gone:
            break;
        }
        return false;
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

  server.Get("/v1/status", [this](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, StatusJson(worker.Status()));
  });
  server.Post("/v1/read",
              [this](const httplib::Request& req, httplib::Response& res) { Read(req.body, res); });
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
                         ReaderWorker& worker, EventHub& events, AccessLog& log)
    : impl_(std::make_unique<Impl>(settings, limits, worker, events, log)) {}

HttpService::~HttpService() { Stop(); }

bool HttpService::Start(std::string& failure, std::vector<std::string>& notes) {
  for (const char* address : {"127.0.0.1", "::1"}) {
    auto server = std::make_unique<GuardedServer>(impl_->limits, impl_->refusals);
    impl_->Configure(*server);
    if (!server->bind_to_port(address, impl_->settings.port)) {
      notes.push_back(std::string("could not listen on ") + address + " port " +
                      std::to_string(impl_->settings.port));
      continue;
    }
    GuardedServer* raw = server.get();
    impl_->listeners.emplace_back([raw] { raw->listen_after_bind(); });
    impl_->servers.push_back(std::move(server));
  }
  if (impl_->servers.empty()) {
    failure = "no loopback address could be bound on port " + std::to_string(impl_->settings.port);
    return false;
  }
  return true;
}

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
