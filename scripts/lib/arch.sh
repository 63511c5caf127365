# The architectures the scripts build, run and package, in one table. Sourced, not run:
#   . scripts/lib/arch.sh; idmod_arch x64 || exit 2
# sets, for the named architecture:
#   arch_tree     the build tree under build/ (a preset of CMakePresets.json, which holds its
#                 toolchain and settings)
#   arch_bits     32 or 64
#   arch_winearch WINEARCH of its wine prefix; empty: the programs run natively
#   arch_prefix   its wine prefix under build/
#   arch_loader   the wine loader that runs its programs
#   arch_server   that loader's wine server
#   arch_demo     the demo folder under build/ (scripts/assemble-demo)
# The 64-bit wine loader and server go by their own names: Debian's wine and wineserver wrappers
# pick the 32-bit ones whenever wine32 is installed.
idmod_arches="x86 x64 linux"

idmod_arch() {
  #       tree  bits winearch prefix       loader               server                      demo
  case "$1" in
    x86)   set -- win   32 win32 wineprefix   wine                 wineserver                  demo ;;
    x64)   set -- win64 64 win64 wineprefix64 /usr/lib/wine/wine64 /usr/lib/wine/wineserver64 demo64 ;;
    linux) set -- linux 64 ""    ""           ""                   ""                          demo-linux ;;
    *) echo "unknown architecture '$1' (one of: $idmod_arches)" >&2; return 1 ;;
  esac
  arch_tree=$1 arch_bits=$2 arch_winearch=$3 arch_prefix=$4 arch_loader=$5 arch_server=$6
  arch_demo=$7
}

# The Linux trees of the other architectures (scripts/build --arch aarch64|mips64el) build what
# they ship and what runs of them under qemu (tests/crossarch-linux/run): the library, the simulated
# libraries, read-card and the service, with the tests of the Linux library and of the service.
# The portable core's unit tests are left to build/native: they are architecture-neutral and run
# there under the sanitizers; what the architecture can change in the core's results (byte order,
# the width of long, the sign of char) the byte comparison of every sample card's read shows.
idmod_cross_targets="idmod sim_readers WltRS WltRS-unpack-only WltRS-no-entry idmod_system_options_test
  read-card-linux idmod-service linux_library_tests linux_system_options_tests linux_probe_tests
  linuxfaces_tests linuxfaces_reload_tests exports_tests service_core_tests"
# The programs and scripts whose tests run under qemu.
idmod_cross_tests="linux_library_tests linux_system_options_tests linux_probe_tests linuxfaces_tests
  linuxfaces_reload_tests exports_tests service_core_tests check_linux_exports.py
  check_systemd_unit.py service_test.py service_soak.py print_faces_test.py"
