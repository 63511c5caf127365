# Linux on MIPS64 (little-endian, n64 ABI) with Debian's cross compiler; tests run under qemu-mips64el.
set(IDMOD_LINUX_ARCH mips64el)
set(IDMOD_LINUX_TRIPLET mips64el-linux-gnuabi64)
set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/../build/toolchain-mips64el/bin/mips64el-linux-gnuabi64-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/../build/toolchain-mips64el/bin/mips64el-linux-gnuabi64-g++)
set(IDMOD_LINUX_EMULATOR qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxSysroot.cmake)
