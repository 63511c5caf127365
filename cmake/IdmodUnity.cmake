# Unity builds for the test programs and the reader service: their translation units share
# GoogleTest's and nlohmann-json's headers and instantiate the same templates, so compiling a batch
# of them as one unit takes about half the time of compiling each on its own. The shipped libraries
# (Idmod.dll, libidmod.so, the core's static libraries that go into them, the simulated libraries)
# keep one unit per source, as before. Compile flags are unchanged either way.
option(IDMOD_UNITY_BUILD "Compile the test programs and the reader service in batches" ON)
# Eight units a batch: the batches of a tree still keep a 15-core machine busy, and a batch that
# fails to compile names a small group of files.
set(IDMOD_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

# Sources that stay out of every batch (paths from the source root), each with its reason.
set(IDMOD_UNITY_SKIP
  # Sets cpp-httplib's limits before including it, and on Windows cpp-httplib's winsock2.h must
  # come before any windows.h; it is also the service's longest unit, best compiled beside a batch.
  service/core/HttpService.cpp
  # Compiled into more than one library that a test links: each stays an object of its own, so
  # that the linker takes it from one library only.
  bench/GdiHandleFill.cpp
  bench/ProcessCounters.cpp
  sim/fixture/CardFixtureFile.cpp
  src/core/faces/BitmapFileFormat.cpp
  src/core/imaging/Base64.cpp
  tests/native/linux/LinuxLibraryFolder.cpp
  # Helpers of their own under the names of a neighbour's helpers (Trim, Lower, LastError, Reply,
  # StartsWith, Append, Narrow, ...), each private to its file.
  service/core/ServiceSettings.cpp
  tests/exports/AccessorBufferContractTests.cpp
  tests/exports/FaceImageTests.cpp
  tests/exports/LastErrorTests.cpp
  tests/exports/PhotoTests.cpp
  tests/exports/PortSessionTests.cpp
  tests/exports/ReadModeTests.cpp
  tests/native/linux/OptionFolderTests.cpp
  tests/native/linux/PrivateFilesTests.cpp
  tests/native/photo/JpegScanCheckTest.cpp
  tests/win/docs/UnattendedHostTests.cpp
  tests/win/faces/FacePhotoTest.cpp
  tests/win/highmemory/ExtensionHighMemoryTests.cpp
  tests/win/options/FaceImageTests.cpp
  tests/win/options/FindReaderTests.cpp
  tests/win/reading/RawReadTests.cpp
)

function(idmod_unity_target target)
  if(NOT IDMOD_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  if(NOT sources)
    return()
  endif()
  set(batched 0)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${IDMOD_ROOT} ${path})
    if(relative IN_LIST IDMOD_UNITY_SKIP)
      set_source_files_properties(${path} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      math(EXPR batched "${batched} + 1")
    endif()
  endforeach()
  # A program of one source gains nothing from a batch.
  if(batched GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${IDMOD_UNITY_BATCH_SIZE})
  endif()
endfunction()
