// Which method the Linux memory probe uses: the kernel's answer for one address (PROCMAP_QUERY);
// on older kernels copies of small ranges through the kernel and the whole mapping list in
// /proc/self/maps for larger ones; where /proc cannot be read, the copies alone
// (MemoryProbe.cpp says how).
#pragma once

namespace idmod {

// kCopiesAndList: an older kernel. kMappingList: an older kernel where the copies are refused too,
// so that the list serves every range. kKernelCopy: no /proc.
enum class ProbeMethod { kMappingQuery, kCopiesAndList, kMappingList, kKernelCopy };

// Makes `method` the one in use, as on a kernel or system that offers no better one.
void UseProbeMethodForTesting(ProbeMethod method);

// Closes the mapping list the per-address query keeps open; at an unload, which would otherwise
// leave the descriptor open in the host for good.
void CloseMemoryProbe();

}  // namespace idmod
