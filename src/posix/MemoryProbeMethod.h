// Which method the Linux memory probe uses: the kernel's answer for one address (PROCMAP_QUERY),
// the whole mapping list in /proc/self/maps where the kernel is older, or, where /proc cannot be
// read, copies of the range through the kernel (MemoryProbe.cpp says how).
#pragma once

namespace idmod {

enum class ProbeMethod { kMappingQuery, kMappingList, kKernelCopy };

// Makes `method` the one in use, as on a kernel or system that offers no better one.
void UseProbeMethodForTesting(ProbeMethod method);

}  // namespace idmod
