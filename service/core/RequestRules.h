// Rules a request must pass before the service looks at what it asks.
#pragma once

#include <string>

namespace idmod_service {

// Whether a Host header names this machine's loopback: localhost, 127.0.0.1 or [::1], with or
// without a port. A page on a name that an attacker resolves to 127.0.0.1 (DNS rebinding) still
// sends its own name.
bool LoopbackHost(const std::string& host);

}  // namespace idmod_service
