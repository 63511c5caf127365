// Rules a request must pass before the service looks at what it asks.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace idmod_service {

// Whether a Host header names this machine's loopback: localhost, 127.0.0.1 or [::1], with or
// without a port. A page on a name that an attacker resolves to 127.0.0.1 (DNS rebinding) still
// sends its own name.
bool LoopbackHost(const std::string& host);

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

// What a request's head says of its body, and whether the service can take the head at all. A
// head two parsers could read two ways (a header named twice, a length that is not a number, a
// length and a transfer coding together, a name with a space in it) is refused: the bytes after
// it would be one request to one reader and another to the next.
struct HeadVerdict {
  enum Kind { Fine, Malformed, TooLarge };
  Kind kind = Fine;
  std::string problem;        // one sentence, for Malformed and TooLarge
  bool declaresBody = false;  // Content-Length above 0, or any Transfer-Encoding
};
HeadVerdict JudgeHead(const HeaderLines& headers, size_t maxBodyBytes);

// Who asks, as far as the head tells. Browsers send Sec-Fetch-Site with every request and an Origin
// with every request a page may read the answer of; a browser's request without an Origin is a
// navigation (Sec-Fetch-Site "none" or "same-origin") or a no-cors load from another page (an
// <img>, a <script>), whose answer that page cannot read but which still reaches the service.
enum class Asker {
  Page,           // sent an Origin
  LocalProgram,   // no Origin, no Sec-Fetch-Site: a program on this machine
  BrowserOwn,     // no Origin, Sec-Fetch-Site none or same-origin
  BrowserNoCors,  // no Origin, Sec-Fetch-Site cross-site or same-site
};
Asker AskerOf(const HeaderLines& headers);

// The key a connection's share of the slots is counted under: the page's origin, or the peer's
// address for a local program, or the peer's address for a browser's requests without an origin
// (apart from the programs').
std::string ShareKey(Asker asker, const std::string& origin, const std::string& remoteAddress);

// Connection slots per key: a key at its share is refused until one of its connections ends.
class ConnectionShares {
 public:
  bool Take(const std::string& key, size_t share);
  void Give(const std::string& key);
  size_t Held(const std::string& key);

 private:
  std::mutex mutex_;
  std::map<std::string, size_t> held_;
};

}  // namespace idmod_service
