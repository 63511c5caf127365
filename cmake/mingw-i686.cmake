# Cross toolchain: 32-bit Windows (x86) with mingw-w64, tests run under wine in a 32-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(IDMOD_MINGW_TRIPLET i686-w64-mingw32)
set(IDMOD_WINE_RUNNER wine-run)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
