# The benchmark's runs and report, written once over bench/BenchHost.h; each platform's host
# (bench/CMakeLists.txt for Windows, bench/linux for Linux) adds its own side.
set(IDMOD_BENCH_COMMON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AccessorThroughput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BenchMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BenchReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BenchSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnduranceRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FaceSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstalledLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReadBenchmark.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReaderModuleShare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReloadRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Statistics.cpp)
