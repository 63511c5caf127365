// A host that loads the library, draws a face and unloads it, again and again: pango registers its
// types with GObject, which never unloads, so a pango that went with the library would crash the
// next load's first face.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LinuxFaceReload, FacesDrawAfterTheLibraryWasUnloadedAndLoadedAgain) {
  for (int cycle = 0; cycle < 20; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    void* library = dlopen(IDMOD_RELOAD_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Draw = size_t (*)();
    const auto draw = reinterpret_cast<Draw>(dlsym(library, "DrawResidentFrontBytes"));
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw(), 300250u) << "the resident front's bitmap file";
    ASSERT_EQ(dlclose(library), 0);
    // The probe must really go, or the cycle proves nothing.
    void* still = dlopen(IDMOD_RELOAD_PROBE, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the library stayed loaded";
    if (still != nullptr) dlclose(still);
  }
}

}  // namespace
