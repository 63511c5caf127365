# Linux release builds against the Debian 11 sysroot (build/sysroot-ARCH, made by scripts/sysroot):
# glibc 2.31 and bullseye's cairo, harfbuzz and libjpeg-turbo, so that the binaries load on desks with
# an older C library. The toolchain file names IDMOD_LINUX_ARCH, IDMOD_LINUX_TRIPLET and the compilers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${IDMOD_LINUX_ARCH})
if(NOT IDMOD_SYSROOT)
  set(IDMOD_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build/sysroot-${IDMOD_LINUX_ARCH})
endif()
get_filename_component(IDMOD_SYSROOT ${IDMOD_SYSROOT} ABSOLUTE)
# The compiler checks read this file again in projects of their own: a sysroot given on the command
# line goes with them, or they would set pkg-config to the default one for the rest of the run.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES IDMOD_SYSROOT)
if(NOT EXISTS ${IDMOD_SYSROOT}/.idmod-sysroot)
  message(FATAL_ERROR "No sysroot at ${IDMOD_SYSROOT}: run scripts/sysroot ${IDMOD_LINUX_ARCH}")
endif()
set(CMAKE_SYSROOT ${IDMOD_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${IDMOD_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Headers come from the sysroot first; the faces' font file is a path on the desk, found on this machine.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${IDMOD_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${IDMOD_SYSROOT}/usr/lib/${IDMOD_LINUX_TRIPLET}/pkgconfig:${IDMOD_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# gcc 12's libstdc++ goes in statically (the sysroot's is gcc 10's, older than the headers), with
# glibc's libpthread that it needs before glibc 2.34. libgcc stays the sysroot's shared libgcc_s:
# gcc 12's static unwinder needs glibc 2.35's _dl_find_object.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -pthread")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libstdc++ -pthread")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libstdc++ -pthread")
# Each library then carries its own runtime, whose emergency pool an unload must hand back.
set(IDMOD_STATIC_CXX_RUNTIME ON)
# Against glibc 2.31, every library and program gets cmake/linux/OlderGlibc.c (see CMakeLists.txt).
file(READ ${IDMOD_SYSROOT}/.idmod-sysroot IDMOD_SYSROOT_STAMP)
if(IDMOD_SYSROOT_STAMP MATCHES "^bullseye ")
  set(IDMOD_OLDER_GLIBC ON)
endif()
# A sysroot with a newer C library than the desks' (mips64el's Debian 12) comes with a header that
# binds every C library name to its version in glibc 2.31 (scripts/sysroot); OlderGlibc.c replaces
# what the older one lacks and binds what the static libstdc++ and the start files name. The
# libraries that glibc 2.31 still kept apart (pthread and dl, merged into libc.so.6 in 2.34) are
# named, so that an older loader finds their names there.
if(EXISTS ${IDMOD_SYSROOT}/idmod/older-glibc.h)
  set(IDMOD_OLDER_GLIBC ON)
  set(IDMOD_OLDER_GLIBC_HEADER ${IDMOD_SYSROOT}/idmod/older-glibc.h)
  set(CMAKE_C_FLAGS_INIT "-include ${IDMOD_SYSROOT}/idmod/older-glibc.h")
  set(CMAKE_CXX_FLAGS_INIT "-include ${IDMOD_SYSROOT}/idmod/older-glibc.h")
  set(_idmod_split_libraries "-Wl,--push-state,--no-as-needed,-l:libpthread.so.0,-l:libdl.so.2,--pop-state")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " ${_idmod_split_libraries}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " ${_idmod_split_libraries}")
  string(APPEND CMAKE_MODULE_LINKER_FLAGS_INIT " ${_idmod_split_libraries}")
endif()
if(IDMOD_LINUX_EMULATOR)
  # Tests and build-time tools run under qemu-user with the sysroot as the target's root.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${IDMOD_LINUX_EMULATOR} -L ${IDMOD_SYSROOT})
endif()
