// What a statically linked C++ runtime keeps for the life of the module that carries it. Tests
// load and free the simulated libraries thousands of times, so an explicit unload gives it back.
#pragma once

namespace __gnu_cxx {
// Frees the runtime's emergency exception-object pool (libstdc++).
void __freeres();
}  // namespace __gnu_cxx

namespace idmod::sim {

// Call from DLL_PROCESS_DETACH of an explicit unload only (reserved argument null): at process
// exit the operating system reclaims everything.
inline void ReleaseCppRuntime() { __gnu_cxx::__freeres(); }

}  // namespace idmod::sim
