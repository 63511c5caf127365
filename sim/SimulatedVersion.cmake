# sim_version_resource(<target> <description>): the stand-in's version resource, which says that
# it is simulated and not for production.
function(sim_version_resource target description)
  set(SIM_NAME ${target})
  set(SIM_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${IDMOD_ROOT}/sim/SimulatedVersion.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
