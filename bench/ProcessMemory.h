// The process's private bytes (committed memory that only it uses), as the memory counters
// report them; wine reports these, unlike the GDI and handle counts.
#pragma once

#include <cstdint>

namespace idmod::bench {

int64_t PrivateBytes();

}  // namespace idmod::bench
