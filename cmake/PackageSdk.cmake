# Lays out the distribution package from its manifest and zips it:
#   cmake -DMANIFEST=<file> -DSTAGE=<folder> -DNAME=<package name> -DDIST=<folder>
#         [-DSIGN=<signing script>] -P PackageSdk.cmake
# Each manifest line is "<folder in the package>|<file>". The package is laid out afresh in
# <STAGE>/<NAME>, zipped to <STAGE>/<NAME>.zip and copied into <DIST>. With the environment
# variables IDMOD_SIGN_CERT and IDMOD_SIGN_KEY set, every program and library in the package is
# signed by the SIGN script before it is zipped.
foreach(var MANIFEST STAGE NAME DIST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PackageSdk.cmake needs -D${var}=...")
  endif()
endforeach()

set(root "${STAGE}/${NAME}")
file(REMOVE_RECURSE "${root}" "${STAGE}/${NAME}.zip")
file(STRINGS "${MANIFEST}" lines)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^|]*)\\|(.+)$")
    message(FATAL_ERROR "package manifest: malformed line '${line}'")
  endif()
  set(folder "${CMAKE_MATCH_1}")
  set(file "${CMAKE_MATCH_2}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "package manifest: ${file} does not exist")
  endif()
  file(COPY "${file}" DESTINATION "${root}/${folder}")
endforeach()

if(DEFINED SIGN AND NOT "$ENV{IDMOD_SIGN_CERT}" STREQUAL "" AND NOT "$ENV{IDMOD_SIGN_KEY}" STREQUAL "")
  file(GLOB_RECURSE binaries "${root}/*.dll" "${root}/*.exe")
  execute_process(COMMAND bash "${SIGN}" ${binaries} RESULT_VARIABLE signed)
  if(NOT signed EQUAL 0)
    message(FATAL_ERROR "could not sign the programs and libraries of ${NAME}")
  endif()
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf "${NAME}.zip" --format=zip "${NAME}"
  WORKING_DIRECTORY "${STAGE}"
  RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "could not zip ${root}")
endif()
file(COPY "${STAGE}/${NAME}.zip" DESTINATION "${DIST}")
