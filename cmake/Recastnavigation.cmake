# Recast and Detour of Debian's recastnavigation source, built by
# scripts/build-recastnavigation (run by scripts/install-deps; run here when
# the prefix is missing) with 64-bit polygon references and a virtual query
# filter. Every user compiles with the same two switches.
set(VORN_RECAST_PREFIX ${PROJECT_SOURCE_DIR}/build/deps/recastnavigation)
if(NOT EXISTS ${VORN_RECAST_PREFIX}/VERSION)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-recastnavigation
                  RESULT_VARIABLE vorn_recast_result)
  if(NOT vorn_recast_result EQUAL 0)
    message(FATAL_ERROR "recastnavigation could not be built (scripts/build-recastnavigation)")
  endif()
endif()

foreach(vorn_recast_library Recast Detour DetourCrowd)
  add_library(Recast::${vorn_recast_library} STATIC IMPORTED GLOBAL)
  set_target_properties(Recast::${vorn_recast_library} PROPERTIES
    IMPORTED_LOCATION ${VORN_RECAST_PREFIX}/lib/lib${vorn_recast_library}.a
    INTERFACE_INCLUDE_DIRECTORIES ${VORN_RECAST_PREFIX}/include/recastnavigation
    INTERFACE_COMPILE_DEFINITIONS "DT_POLYREF64=1;DT_VIRTUAL_QUERYFILTER=1")
endforeach()
set_property(TARGET Recast::DetourCrowd PROPERTY INTERFACE_LINK_LIBRARIES Recast::Detour)
