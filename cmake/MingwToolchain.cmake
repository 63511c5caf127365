# What the two Windows toolchain files share: mingw-w64 for IDMOD_MINGW_TRIPLET, tests run under
# the wine runner IDMOD_WINE_RUNNER of scripts/.
# Everything we ship uses the win32 thread model: a DLL linked statically with the posix model
# leaks a thread-local-storage slot on every load, and a host that loads it a few hundred times
# aborts. GoogleTest needs std::mutex, so test code alone is built with the posix model
# (IdmodPosixThreads.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${IDMOD_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${IDMOD_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${IDMOD_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${IDMOD_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
get_filename_component(_idmod_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_idmod_root}/scripts/${IDMOD_WINE_RUNNER}")
