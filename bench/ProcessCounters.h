// What a host process has used up: its commit charge and its thread-local
// storage slots. A library that leaks either on a load, a read or a flavour
// switch shows here long before the host aborts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmod::test {

// The commit charge in bytes (wine reports it as PagefileUsage and leaves
// PrivateUsage at 0); -1 when it cannot be read.
int64_t PrivateBytes();
// How many TLS slots the process can still take, found by taking them all and
// giving them back.
size_t FreeTlsSlots();

}  // namespace idmod::test
