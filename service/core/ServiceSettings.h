// The service's settings: section [Service] of idmod-service.ini beside the program, or of the
// file that --config names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace idmod_service {

struct ServiceSettings {
  int port = 17615;
  std::vector<std::string> allowedOrigins;  // exact origins ("http://localhost:8080")
  bool fingerprint = false;                 // may a read answer carry the fingerprint block
  int pollIntervalMs = 300;
  std::optional<int> readerPort;  // none: the library finds the reader
  std::string log;                // the library's log file; the access log goes beside it
  int callTimeoutMs = 15000;      // a call into the library (a poll, a read) that runs longer ends
                                  // the worker
};

struct SettingsLoad {
  ServiceSettings settings;
  std::vector<std::string> warnings;  // unknown keys and sections, reported at start
  std::vector<std::string> errors;    // values the service cannot run with
};

// Parses the text of a settings file (UTF-8, an optional byte-order mark, CR LF or LF).
SettingsLoad ParseSettings(const std::string& text);

// Whether an Origin header names an allowed origin. Compared without regard to case, as
// browsers send scheme and host in lower case; no wildcards.
bool OriginAllowed(const ServiceSettings& settings, const std::string& origin);

}  // namespace idmod_service
