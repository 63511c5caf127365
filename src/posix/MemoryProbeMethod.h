// Which method the Linux memory probe uses: the mapping list in /proc/self/maps, or, where that
// cannot be read, copies of the range through the kernel (MemoryProbe.cpp says how).
#pragma once

namespace idmod {

// Makes the fallback the method in use, as on a system without /proc; false returns to the list.
void UseKernelCopyProbeForTesting(bool on);

}  // namespace idmod
