# The architectures the scripts build, run and package, in one table. Sourced, not run:
#   . scripts/lib/arch.sh; idmod_arch x64 || exit 2
# sets, for the named architecture:
#   arch_tree     the build tree under build/ (a preset of CMakePresets.json)
#   arch_stage    its test stage in scripts/test
#   arch_bits     32 or 64
#   arch_winearch WINEARCH of its wine prefix; empty: the programs run natively
#   arch_prefix   its wine prefix under build/
#   arch_loader   the wine loader that runs its programs
#   arch_server   that loader's wine server
#   arch_demo     the demo folder under build/ (scripts/assemble-demo)
#   arch_bench    the benchmark tree under build/ (scripts/bench); empty: none
#   arch_toolchain  the CMake toolchain file of its trees; empty: the host's compiler
# The 64-bit wine loader and server go by their own names: Debian's wine and wineserver wrappers
# pick the 32-bit ones whenever wine32 is installed.
idmod_arches="x86 x64 linux"

idmod_arch() {
  #       tree  stage   bits winearch prefix       loader                server                          demo       bench   toolchain
  case "$1" in
    x86)   set -- win   wine32 32 win32 wineprefix   wine                  wineserver                      demo       bench   cmake/mingw-i686.cmake ;;
    x64)   set -- win64 wine64 64 win64 wineprefix64 /usr/lib/wine/wine64 /usr/lib/wine/wineserver64     demo64     bench64 cmake/mingw-x86_64.cmake ;;
    linux) set -- linux linux  64 ""    ""           ""                    ""                              demo-linux ""      "" ;;
    *) echo "unknown architecture '$1' (one of: $idmod_arches)" >&2; return 1 ;;
  esac
  arch_tree=$1 arch_stage=$2 arch_bits=$3 arch_winearch=$4 arch_prefix=$5 arch_loader=$6
  arch_server=$7 arch_demo=$8 arch_bench=$9 arch_toolchain=${10}
}
