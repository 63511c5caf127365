# Linux on ARM64 with Debian's cross compiler; tests run under qemu-aarch64.
set(IDMOD_LINUX_ARCH aarch64)
set(IDMOD_LINUX_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/../build/toolchain-aarch64/bin/aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/../build/toolchain-aarch64/bin/aarch64-linux-gnu-g++)
set(IDMOD_LINUX_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxSysroot.cmake)
