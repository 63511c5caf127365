/*
 * Decides whether a Host header value names the loopback, by splitting it into a name and an
 * optional port and comparing the lower-cased name with three fixed spellings.
 */
#include "RequestRules.h"

#include <algorithm>
#include <cctype>

namespace idmod_service {

bool LoopbackHost(const std::string& header) {
  std::string host;
  for (char c : header) host += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string name = host;
  std::string port;
  if (!host.empty() && host[0] == '[') {
    size_t close = host.find(']');
    if (close == std::string::npos) return false;
    // The brackets stay in the name: "[::1]:17615" gives "[::1]" and port "17615". Text after the
    // bracket that lacks a colon is refused.
    name = host.substr(0, close + 1);
    std::string rest = host.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else {
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
      name = host.substr(0, colon);
      port = host.substr(colon + 1);
      if (port.empty()) return false;
    }
  }
  // A header without a port leaves it empty and passes this check.
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      })) {
    return false;
  }
  return name == "localhost" || name == "127.0.0.1" || name == "[::1]";
}

}  // namespace idmod_service
