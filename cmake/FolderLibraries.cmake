# lustre_folder_library(<target> <folder> DEPENDS ... [OPTIONS ...] [EXCLUDE <sub-folder> ...])
# One library per subsystem folder, made of every .cpp in it and its sub-folders,
# except the sub-folders named after EXCLUDE (they are libraries of their own).
# A folder that holds only headers so far becomes an INTERFACE library, so later
# work adds files without touching the build.
function(lustre_folder_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;OPTIONS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/${excluded}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    target_compile_options(${target} PUBLIC ${ARG_OPTIONS})
    lustre_enable_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    target_compile_options(${target} INTERFACE ${ARG_OPTIONS})
  endif()
endfunction()
