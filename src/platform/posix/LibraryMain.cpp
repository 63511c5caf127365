// Load and unload of libidmod.so: the constructor runs at dlopen (or at the host's start when it
// links the library), the destructor at the dlclose that unloads it, and at process exit.
#include <cstdlib>

#include "platform/LibraryHooks.h"
#include "platform/posix/MemoryProbeMethod.h"

#if defined(IDMOD_STATIC_CXX_RUNTIME)
namespace __gnu_cxx {
// Frees the emergency exception-object pool of the C++ runtime linked into this library.
void __freeres();
}  // namespace __gnu_cxx
#endif

namespace {

// At exit the reader modules that we dlopen'ed may already have run their own destructors (the
// loader finalises libraries in the reverse order of their start), so nothing may call them then:
// the operating system reclaims everything. A handler registered with atexit runs before the
// libraries are finalised at exit; at a dlclose it runs only after our destructor.
bool g_processExiting = false;

void NoteProcessExit() { g_processExiting = true; }

__attribute__((constructor)) void LoadIdmod() {
  std::atexit(NoteProcessExit);
  // Any address inside this library names it to dladdr.
  idmod::OnLibraryLoad(reinterpret_cast<void*>(&LoadIdmod));
}

__attribute__((destructor)) void UnloadIdmod() {
  if (g_processExiting) return;
  idmod::OnLibraryUnload();
  idmod::CloseMemoryProbe();
#if defined(IDMOD_STATIC_CXX_RUNTIME)
  // A host that loads and frees the library many times would otherwise lose the pool each time.
  __gnu_cxx::__freeres();
#endif
}

}  // namespace
