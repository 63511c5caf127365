# Cross toolchain: 64-bit Windows (x64) with mingw-w64, tests run under wine64 in a 64-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(IDMOD_MINGW_TRIPLET x86_64-w64-mingw32)
set(IDMOD_WINE_RUNNER wine-run64)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
