// What the core does when the library is loaded and unloaded. The platform's own load and unload
// hooks (DllMain on Windows, the constructor and destructor on Linux) call these and nothing else
// of the core.
#pragma once

namespace idmod {

// At load: records the library's own folder and paths. `module` is the library as the platform
// names it: its instance handle on Windows, an address inside it on Linux.
void LoadLibraryState(void* module);
// At an explicit unload (never at process exit): closes the port, frees the reader modules and
// every piece of the library's state.
void UnloadLibraryState();

}  // namespace idmod
