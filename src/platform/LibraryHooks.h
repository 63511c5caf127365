// What the core does when the library is loaded and unloaded. The platform's own load and unload
// hooks (DllMain on Windows, the constructor and destructor on Linux) call these and nothing else
// of the core; neither lets an exception out.
#pragma once

namespace idmod {

// At load: the export lock, and the library's own folder and paths. `module` is the library as the
// platform names it: its instance handle on Windows, an address inside it on Linux. The load always
// succeeds; what could not be learnt is tried again by the first export that needs it.
void OnLibraryLoad(void* module) noexcept;
// At an explicit unload (never at process exit): closes the port, frees the reader modules and
// every piece of the library's state, and deletes the export lock.
void OnLibraryUnload() noexcept;

}  // namespace idmod
