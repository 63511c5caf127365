#pragma once

namespace idmod_service {

// The project's version, passed in by the build.
constexpr const char* kServiceVersion = IDMOD_SERVICE_VERSION;

}  // namespace idmod_service
