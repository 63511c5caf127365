# Test code (GoogleTest and the wine test executables) needs std::mutex, which only the posix
# thread model of mingw-w64 has. Targets created while these variables are set compile and link
# with the posix twin of the toolchain's win32-model driver; everything else keeps the win32 model.
macro(idmod_begin_posix_threads)
  set(_idmod_launcher ${IDMOD_ROOT}/cmake/posix-threads-launcher)
  set(CMAKE_C_COMPILER_LAUNCHER ${_idmod_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_idmod_launcher})
  set(CMAKE_C_LINKER_LAUNCHER ${_idmod_launcher})
  set(CMAKE_CXX_LINKER_LAUNCHER ${_idmod_launcher})
endmacro()

macro(idmod_end_posix_threads)
  unset(CMAKE_C_COMPILER_LAUNCHER)
  unset(CMAKE_CXX_COMPILER_LAUNCHER)
  unset(CMAKE_C_LINKER_LAUNCHER)
  unset(CMAKE_CXX_LINKER_LAUNCHER)
endmacro()
