# Our changes to JUCE's plug-in wrappers: patch files under formats/wrapper-patches,
# applied to a build-tree copy of the JUCE file they were reviewed for, which is
# compiled in place of JUCE's own (the pin and the apply step, and how to make a
# patch: cmake/ApplyWrapperPatches.cmake). A JUCE file other than the pinned one
# stops configuring already, and building if it changes later.
include(${CMAKE_CURRENT_LIST_DIR}/ApplyWrapperPatches.cmake)

# GNU patch applies the files; scripts/setup.sh installs it.
find_program(LUSTRE_PATCH_PROGRAM patch REQUIRED)

# lustre_patch_wrapper(<kind> <unit> <folder> <file> SHA256 <pin> PATCHES <patch>...)
# A build-tree copy of JUCE's wrapper source <folder>/<file>, pinned by <pin>, with the
# patches (paths relative to the calling folder) applied in order, takes the place of
# the one-line unit juce_audio_plugin_client_<unit>.cpp that includes the wrapper in
# JUCE's target juce_audio_plugin_client_<kind>. The copy's relative includes resolve
# from the original's folder, its includes of the project (the processor's hooks)
# from the source root. The pin, the JUCE file and the patches are also kept as
# global properties LUSTRE_WRAPPER_<unit>_{SHA256,SOURCE,PATCHES}, for the tests.
function(lustre_patch_wrapper kind unit folder file)
  cmake_parse_arguments(ARG "" "SHA256" "PATCHES" ${ARGN})
  set(original ${LUSTRE_JUCE_MODULES_DIR}/juce_audio_plugin_client/${folder}/${file})
  set(patched ${CMAKE_CURRENT_BINARY_DIR}/guarded/${file})
  list(TRANSFORM ARG_PATCHES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  lustre_check_wrapper_pin(${original} ${ARG_SHA256})
  add_custom_command(OUTPUT ${patched}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${original} -DSHA256=${ARG_SHA256} -DOUTPUT=${patched}
            "-DPATCHES=${ARG_PATCHES}" -DPATCH_PROGRAM=${LUSTRE_PATCH_PROGRAM}
            -P ${PROJECT_SOURCE_DIR}/cmake/ApplyWrapperPatches.cmake
    DEPENDS ${original} ${ARG_PATCHES} ${PROJECT_SOURCE_DIR}/cmake/ApplyWrapperPatches.cmake
            ${PROJECT_SOURCE_DIR}/cmake/WrapperPatches.cmake
    COMMENT "Patching JUCE's ${unit} wrapper"
    VERBATIM)
  set_source_files_properties(${patched} PROPERTIES
    INCLUDE_DIRECTORIES "${LUSTRE_JUCE_MODULES_DIR}/juce_audio_plugin_client/${folder};${PROJECT_SOURCE_DIR}")
  get_target_property(wrapper_sources juce_audio_plugin_client_${kind} INTERFACE_SOURCES)
  list(TRANSFORM wrapper_sources REPLACE ".*/juce_audio_plugin_client_${unit}\\.cpp$" ${patched})
  if(NOT patched IN_LIST wrapper_sources)
    message(FATAL_ERROR "JUCE's ${unit} wrapper unit is not where the patches expect it")
  endif()
  set_property(TARGET juce_audio_plugin_client_${kind} PROPERTY INTERFACE_SOURCES ${wrapper_sources})
  set_property(GLOBAL APPEND PROPERTY LUSTRE_PATCHED_WRAPPERS ${unit})
  set_property(GLOBAL PROPERTY LUSTRE_WRAPPER_${unit}_SHA256 ${ARG_SHA256})
  set_property(GLOBAL PROPERTY LUSTRE_WRAPPER_${unit}_SOURCE ${original})
  set_property(GLOBAL PROPERTY LUSTRE_WRAPPER_${unit}_PATCHES ${ARG_PATCHES})
endfunction()
