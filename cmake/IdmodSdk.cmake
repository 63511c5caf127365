# The host developer kit of the Windows build: the version resource of Idmod.dll, the import
# libraries made from Idmod.def, the target that host programs link, and the distribution package.
if(NOT WIN32)
  return()
endif()

set(IDMOD_COPYRIGHT "Copyright (C) 2026 the Idmod team")
# One package per architecture, named as Windows names the platforms; its README names the other.
if(IDMOD_ARCH STREQUAL "x64")
  set(IDMOD_PACKAGE_NAME "idmod-${PROJECT_VERSION}-win64")
  set(IDMOD_OTHER_PACKAGE "idmod-${PROJECT_VERSION}-win32")
  set(IDMOD_OTHER_ARCH x86)
  set(IDMOD_PACKAGE_BITS 64)
else()
  set(IDMOD_PACKAGE_NAME "idmod-${PROJECT_VERSION}-win32")
  set(IDMOD_OTHER_PACKAGE "idmod-${PROJECT_VERSION}-win64")
  set(IDMOD_OTHER_ARCH x64)
  set(IDMOD_PACKAGE_BITS 32)
endif()
set(IDMOD_PACKAGE_PLATFORM "${IDMOD_PACKAGE_BITS}-bit Windows (${IDMOD_ARCH})")
set(IDMOD_DIST_DIR "${IDMOD_ROOT}/dist" CACHE PATH "Folder that receives the distribution package")
set(sdk_generated "${CMAKE_BINARY_DIR}/sdk")
set(IDMOD_SDK_LIB_DIR "${CMAKE_BINARY_DIR}/lib" CACHE INTERNAL "Import libraries of Idmod.dll")

# The version resource takes its numbers from the project() version.
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    set(IDMOD_VERSION_${part} 0)
  else()
    set(IDMOD_VERSION_${part} ${PROJECT_VERSION_${part}})
  endif()
endforeach()
configure_file(${IDMOD_ROOT}/src/core/api/Version.rc.in ${sdk_generated}/Version.rc @ONLY)
target_sources(Idmod PRIVATE ${sdk_generated}/Version.rc)

# Import libraries. An x86 host compiled against Idmod.h calls the decorated stdcall names
# (_RDK_InitComm@4), while the DLL exports the plain ones: the import definition lists every
# exported name with the argument bytes of its entry point, and dlltool's kill-at makes each
# import look up the plain name. On x64 names are not decorated: the import definition lists the
# plain names alone.
set(idmod_def ${IDMOD_ROOT}/src/core/api/Idmod.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${idmod_def})
file(STRINGS ${idmod_def} def_lines)
set(import_def_text "")
foreach(line IN LISTS def_lines)
  # "Name=Name@n @ordinal" (or "Name=Other@n @ordinal" for a second name of one entry point).
  if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)=[A-Za-z_][A-Za-z0-9_]*(@[0-9]+)[ \t]+(@[0-9]+)[ \t]*$")
    set(export "${CMAKE_MATCH_1};${CMAKE_MATCH_2};${CMAKE_MATCH_3}")
  elseif(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)(@[0-9]+)[ \t]+(@[0-9]+)[ \t]*$")
    set(export "${CMAKE_MATCH_1};${CMAKE_MATCH_2};${CMAKE_MATCH_3}")
  elseif(line MATCHES "^[ \t]*(LIBRARY|EXPORTS)")
    string(APPEND import_def_text "${line}\n")
    continue()
  elseif(line MATCHES "^[ \t]*(;.*)?$")
    continue()
  else()
    message(FATAL_ERROR "Idmod.def: no import can be made for the line '${line}'")
  endif()
  list(GET export 0 name)
  list(GET export 2 ordinal)
  set(decoration "")
  if(NOT IDMOD_ARCH STREQUAL "x64")
    list(GET export 1 decoration)
  endif()
  string(APPEND import_def_text "  ${name}${decoration} ${ordinal}\n")
endforeach()
set(import_def ${sdk_generated}/IdmodImport.def)
file(GENERATE OUTPUT ${import_def} CONTENT "${import_def_text}")

find_program(IDMOD_DLLTOOL NAMES ${IDMOD_MINGW_TRIPLET}-dlltool REQUIRED)
# Idmod.lib is made by llvm-dlltool: it writes the short import format that MSVC's own lib tool
# writes. GNU dlltool's archives lack the safe-exception-handler mark, which MSVC-style linkers
# refuse under /SAFESEH.
find_program(IDMOD_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
if(IDMOD_LLVM_DLLTOOL)
  set(msvc_import_command ${IDMOD_LLVM_DLLTOOL} -m ${IDMOD_DLLTOOL_MACHINE} -k -d ${import_def} -l ${IDMOD_SDK_LIB_DIR}/Idmod.lib)
else()
  message(WARNING "llvm-dlltool not found: Idmod.lib is made by GNU dlltool and needs /SAFESEH:NO")
  set(msvc_import_command ${IDMOD_DLLTOOL} -m ${IDMOD_DLLTOOL_MACHINE} -k -d ${import_def} -D Idmod.dll -l ${IDMOD_SDK_LIB_DIR}/Idmod.lib)
endif()
add_custom_command(
  OUTPUT ${IDMOD_SDK_LIB_DIR}/libIdmod.a ${IDMOD_SDK_LIB_DIR}/Idmod.lib
  COMMAND ${CMAKE_COMMAND} -E make_directory ${IDMOD_SDK_LIB_DIR}
  COMMAND ${IDMOD_DLLTOOL} -m ${IDMOD_DLLTOOL_MACHINE} -k -d ${import_def} -D Idmod.dll -l ${IDMOD_SDK_LIB_DIR}/libIdmod.a
  COMMAND ${msvc_import_command}
  DEPENDS ${import_def}
  COMMENT "Import libraries libIdmod.a and Idmod.lib from Idmod.def"
  VERBATIM)
add_custom_target(idmod_import_libraries ALL
  DEPENDS ${IDMOD_SDK_LIB_DIR}/libIdmod.a ${IDMOD_SDK_LIB_DIR}/Idmod.lib)

# What a host program links: the public header and the mingw import library. Linking it also
# builds Idmod.dll, which the host needs beside it to run.
add_library(Idmod::sdk STATIC IMPORTED GLOBAL)
set_target_properties(Idmod::sdk PROPERTIES
  IMPORTED_LOCATION ${IDMOD_SDK_LIB_DIR}/libIdmod.a
  INTERFACE_INCLUDE_DIRECTORIES ${IDMOD_ROOT}/include)
add_dependencies(Idmod::sdk idmod_import_libraries Idmod)

# The distribution package: one line per file, "<folder in the package>|<file>". Its Idmod.def
# is the one that this architecture's linkers take.
idmod_arch_def(${idmod_def} package_def)
set(package_templates ${IDMOD_ROOT}/cmake/package)
configure_file(${package_templates}/README.txt.in ${sdk_generated}/README.txt @ONLY NEWLINE_STYLE CRLF)
file(GLOB doc_files CONFIGURE_DEPENDS ${IDMOD_ROOT}/docs/*.md)
file(GLOB doc_images CONFIGURE_DEPENDS ${IDMOD_ROOT}/docs/images/*.png)
file(GLOB sample_cards CONFIGURE_DEPENDS ${IDMOD_ROOT}/samples/cards/*.card
  ${IDMOD_ROOT}/samples/cards/*.txt)
# The package's programs and libraries are stripped; each one's debugging information travels in
# a <file>.debug beside it, which the stripped file names through its debug link.
find_program(IDMOD_OBJCOPY NAMES ${IDMOD_MINGW_TRIPLET}-objcopy REQUIRED)
set(stripped_dir ${CMAKE_BINARY_DIR}/stripped)
set(stripped_files "")
function(idmod_stripped target folder)
  set(file ${stripped_dir}/${folder}/$<TARGET_FILE_NAME:${target}>)
  add_custom_command(
    OUTPUT ${stripped_dir}/${folder}/${target}.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stripped_dir}/${folder}
    COMMAND ${IDMOD_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${file}.debug
    COMMAND ${IDMOD_OBJCOPY} --strip-debug --strip-unneeded --add-gnu-debuglink=${file}.debug
            $<TARGET_FILE:${target}> ${file}
    COMMAND ${CMAKE_COMMAND} -E touch ${stripped_dir}/${folder}/${target}.stamp
    DEPENDS ${target}
    COMMENT "Stripped ${folder}/${target} with its debug file"
    VERBATIM)
  set(stripped_files ${stripped_files} ${stripped_dir}/${folder}/${target}.stamp PARENT_SCOPE)
  set(package_lines ${package_lines} "${folder}|${file}" "${folder}|${file}.debug" PARENT_SCOPE)
endfunction()

set(package_lines
  ".|${sdk_generated}/README.txt"
  ".|${IDMOD_ROOT}/LICENSE"
  "include|${IDMOD_ROOT}/include/Idmod.h"
  "lib|${IDMOD_SDK_LIB_DIR}/libIdmod.a"
  "lib|${IDMOD_SDK_LIB_DIR}/Idmod.lib"
  "lib|${package_def}"
  "simulated|${package_templates}/simulated/README.txt"
  "simulated|${package_templates}/simulated/sdtapi.ini")
foreach(shipped Idmod read-card card-viewer idmod-service)
  idmod_stripped(${shipped} bin)
endforeach()
# The reader service's settings, commented, and the browser side: the client with its type
# declarations and the demo page, which imports the client's modules from the folder above it.
list(APPEND package_lines "bin|${IDMOD_ROOT}/packaging/idmod-service.ini")
file(GLOB web_files CONFIGURE_DEPENDS ${IDMOD_ROOT}/clients/js/*.js ${IDMOD_ROOT}/clients/js/*.d.ts)
list(APPEND web_files ${IDMOD_ROOT}/clients/js/README.md)
foreach(file IN LISTS web_files)
  list(APPEND package_lines "web|${file}")
endforeach()
file(GLOB demo_page_files CONFIGURE_DEPENDS ${IDMOD_ROOT}/examples/web/*.html
  ${IDMOD_ROOT}/examples/web/*.css ${IDMOD_ROOT}/examples/web/*.js)
set(demo_page_generated ${sdk_generated}/web/demo)
file(MAKE_DIRECTORY ${demo_page_generated})
foreach(file IN LISTS demo_page_files)
  get_filename_component(name ${file} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  string(REPLACE "'../../clients/js/" "'../" text "${text}")
  file(GENERATE OUTPUT ${demo_page_generated}/${name} CONTENT "${text}")
  list(APPEND package_lines "web/demo|${demo_page_generated}/${name}")
endforeach()
configure_file(${package_templates}/web/README.txt ${demo_page_generated}/README.txt COPYONLY)
list(APPEND package_lines "web/demo|${demo_page_generated}/README.txt")
list(APPEND web_files ${demo_page_files} ${package_templates}/web/README.txt
  ${IDMOD_ROOT}/packaging/idmod-service.ini)
foreach(stand_in sdtapi_U sdtapi_D WltRS)
  idmod_stripped(${stand_in} simulated)
endforeach()
foreach(file IN LISTS doc_files)
  list(APPEND package_lines "docs|${file}")
endforeach()
foreach(file IN LISTS doc_images)
  list(APPEND package_lines "docs/images|${file}")
endforeach()
foreach(file IN LISTS sample_cards)
  list(APPEND package_lines "simulated/cards|${file}")
endforeach()
file(GLOB_RECURSE example_sources CONFIGURE_DEPENDS RELATIVE ${IDMOD_ROOT}/examples
  ${IDMOD_ROOT}/examples/*.h ${IDMOD_ROOT}/examples/*.cpp ${IDMOD_ROOT}/examples/*.rc
  ${IDMOD_ROOT}/examples/*.manifest ${IDMOD_ROOT}/examples/README.md)
# The Linux demo host and the web page (packaged under web/) are not Windows examples.
list(FILTER example_sources EXCLUDE REGEX "^(read-card-linux|web)/")
set(example_files "")
foreach(file IN LISTS example_sources)
  get_filename_component(folder ${file} DIRECTORY)
  list(APPEND package_lines "examples/${folder}|${IDMOD_ROOT}/examples/${file}")
  list(APPEND example_files ${IDMOD_ROOT}/examples/${file})
endforeach()
# The demo hosts put cards on the simulated reader through its settings header.
list(APPEND package_lines "examples/common|${IDMOD_ROOT}/sim/reader/SimulatedReaderSettings.h")
list(APPEND example_files ${IDMOD_ROOT}/sim/reader/SimulatedReaderSettings.h)
string(REPLACE ";" "\n" package_manifest "${package_lines}")
file(GENERATE OUTPUT ${sdk_generated}/package-manifest.txt CONTENT "${package_manifest}\n")

set(IDMOD_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/package/${IDMOD_PACKAGE_NAME}.zip
  CACHE INTERNAL "The distribution package as the build makes it")
add_custom_command(
  OUTPUT ${IDMOD_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${sdk_generated}/package-manifest.txt
          -DSTAGE=${CMAKE_BINARY_DIR}/package -DNAME=${IDMOD_PACKAGE_NAME} -DDIST=${IDMOD_DIST_DIR}
          -DSIGN=${IDMOD_ROOT}/packaging/sign -P ${IDMOD_ROOT}/cmake/PackageSdk.cmake
  DEPENDS ${sdk_generated}/package-manifest.txt ${IDMOD_ROOT}/cmake/PackageSdk.cmake
          ${sdk_generated}/README.txt ${package_templates}/simulated/README.txt
          ${package_templates}/simulated/sdtapi.ini ${IDMOD_ROOT}/include/Idmod.h ${package_def}
          ${IDMOD_SDK_LIB_DIR}/libIdmod.a ${IDMOD_SDK_LIB_DIR}/Idmod.lib
          ${doc_files} ${doc_images} ${sample_cards} ${example_files} ${stripped_files}
          ${web_files} ${IDMOD_ROOT}/packaging/sign
          ${IDMOD_ROOT}/LICENSE
  COMMENT "Package ${IDMOD_PACKAGE_NAME}.zip"
  VERBATIM)
add_custom_target(idmod_package DEPENDS ${IDMOD_PACKAGE_ZIP})
