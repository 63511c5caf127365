// The service's HTTP side: loopback listeners on 127.0.0.1 and [::1], the safety checks every
// request passes (Host, Origin, sizes, connection count, time), CORS, and the three endpoints.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AccessLog.h"
#include "EventHub.h"
#include "ReaderWorker.h"
#include "ServiceSettings.h"

namespace idmod_service {

struct HttpLimits {
  size_t maxConnections = 64;      // served at once, event listeners included
  size_t connectionsPerOrigin = 8;    // of those, for one origin (or a browser's without one)
  size_t connectionsPerProgram = 16;  // for the programs of one local peer address
  size_t maxHeadBytes = 8192;      // request line and headers together
  size_t maxBodyBytes = 4096;      // a read's options fit many times over
  int idleTimeoutMs = 5000;        // between requests on a kept-alive connection
  int requestTimeoutMs = 5000;     // for a whole request to arrive
  int keepAliveCommentMs = 15000;  // an event stream's sign of life
  int goneListenerCheckMs = 1000;  // how soon a listener that went away frees its slot
};

class HttpService {
 public:
  HttpService(const ServiceSettings& settings, const HttpLimits& limits, ReaderAccess& worker,
              EventHub& events, AccessLog& log);
  ~HttpService();
  // Binds both loopback addresses, or none: false and `failure` (which address, and why) when
  // either cannot be bound.
  bool Start(std::string& failure, std::vector<std::string>& notes);
  // The URLs of the addresses bound.
  std::vector<std::string> Addresses() const;
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace idmod_service
