# Linux on x86_64 with the machine's own gcc 12 (its private driver, scripts/sysroot), against the Debian 11 sysroot.
set(IDMOD_LINUX_ARCH x86_64)
set(IDMOD_LINUX_TRIPLET x86_64-linux-gnu)
set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/../build/toolchain-x86_64/bin/x86_64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/../build/toolchain-x86_64/bin/x86_64-linux-gnu-g++)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxSysroot.cmake)
