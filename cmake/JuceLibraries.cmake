# JUCE's modules are compiled exactly once, into two static libraries:
#   lustre_juce_core  juce_core only (what the engine and parameter code need)
#   lustre_juce       everything else the processor, editor, tests and tools use
# Consumers include the module headers directly (<juce_core/juce_core.h>).

set(LUSTRE_JUCE_DEFINITIONS
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

function(lustre_juce_library target)
  cmake_parse_arguments(ARG "" "" "MODULES;DEPENDS" ${ARGN})
  add_library(${target} STATIC)
  target_link_libraries(${target}
    PRIVATE ${ARG_MODULES}
    PUBLIC ${ARG_DEPENDS} juce::juce_recommended_config_flags)
  target_compile_definitions(${target} PUBLIC ${LUSTRE_JUCE_DEFINITIONS} $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1> $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
  # Publish the module include paths and the JUCE_MODULE_AVAILABLE_* flags to users.
  target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

lustre_juce_library(lustre_juce_core MODULES juce::juce_core)
