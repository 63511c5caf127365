# Module definition files (.def) are written once, in the x86 form: stdcall entry points carry
# their argument bytes (Name=Name@8 @18). x64 has one calling convention and undecorated names;
# GNU ld drops the decorations silently there, but lld and MSVC's linker refuse them, so the x64
# build links an undecorated copy derived from the same file.

# idmod_arch_def_text(<x86 .def text> <output variable>): the text for this build's architecture.
function(idmod_arch_def_text text out)
  if(IDMOD_ARCH STREQUAL "x64")
    # "Name=Name@8" becomes "Name", "Alias=Name@4" becomes "Alias=Name"; " @18" ordinals stay.
    string(REGEX REPLACE "([A-Za-z_][A-Za-z0-9_]*)@[0-9]+" "\\1" text "${text}")
    # Line by line, with the comments' semicolons kept out of CMake's list splitting.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(text "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([ \t]*)([A-Za-z_][A-Za-z0-9_]*)=([A-Za-z_][A-Za-z0-9_]*)(.*)$"
         AND CMAKE_MATCH_2 STREQUAL CMAKE_MATCH_3)
        set(line "${CMAKE_MATCH_1}${CMAKE_MATCH_2}${CMAKE_MATCH_4}")
      endif()
      string(APPEND text "${line}\n")
    endforeach()
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "<semicolon>" ";" text "${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# idmod_arch_def(<x86 .def file> <output variable>): the .def file this build links.
function(idmod_arch_def def out)
  if(NOT IDMOD_ARCH STREQUAL "x64")
    set(${out} ${def} PARENT_SCOPE)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  file(READ ${def} text)
  idmod_arch_def_text("${text}" text)
  get_filename_component(name ${def} NAME)
  set(derived ${CMAKE_CURRENT_BINARY_DIR}/x64/${name})
  file(CONFIGURE OUTPUT ${derived} CONTENT "${text}" @ONLY)
  set(${out} ${derived} PARENT_SCOPE)
endfunction()
