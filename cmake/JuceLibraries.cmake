# JUCE's modules are compiled once per configuration, into static libraries that
# every plug-in, test and tool links (JUCE's own module targets would compile them
# again into every target that uses them):
#   lustre_juce_core               juce_core only (engine and parameter code)
#   lustre_juce                    events, data structures, graphics, GUI, audio basics and formats
#   lustre_juce_processors         juce_audio_processors, as a plug-in needs it
#   lustre_juce_processors_hosting juce_audio_processors able to host VST3 and VST 2.4
#                                  plug-ins (test hosts only; never linked with the one above)
# Consumers include the module headers directly (<juce_core/juce_core.h>).
#
# The first three come in two builds with one interface, and the program or plug-in
# being linked picks one (the libraries in between compile against either):
#   test build     (<name>_test)     JUCE's assertion failures are logged, through the
#                                    Logger where the GUI tests catch them, and modal
#                                    loops are kept, which test programs use to pump
#                                    messages (the product's code sees JUCE's default,
#                                    no modal loops, and so must use asynchronous
#                                    dialogs). Tests, tools, benchmarks and the
#                                    plug-ins' test variants link it; so does the
#                                    hosting library.
#   shipped build  (<name>_shipped)  JUCE as a release plug-in needs it: assertions
#                                    compiled out, so nothing of JUCE's reaches the
#                                    host's stderr. Targets whose LUSTRE_SHIPPED_JUCE
#                                    property is set link it: the deliverables.
# Sanitizer builds exist to run the tests: they compile the test build alone, and
# their plug-ins link it too.

set(LUSTRE_JUCE_DEFINITIONS
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_STANDALONE_APPLICATION=0
  JUCE_VST3_CAN_REPLACE_VST2=1
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

# Only the module libraries themselves, of each build.
set(LUSTRE_JUCE_TEST_DEFINITIONS JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_LOG_ASSERTIONS=1)
set(LUSTRE_JUCE_SHIPPED_DEFINITIONS JUCE_MODAL_LOOPS_PERMITTED=0 JUCE_LOG_ASSERTIONS=0)
set(LUSTRE_JUCE_BUILDS test)
if(NOT LUSTRE_SANITIZE)
  list(APPEND LUSTRE_JUCE_BUILDS shipped)
endif()

# Every module the product uses; all translation units agree on this set.
set(LUSTRE_JUCE_MODULES
  juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
  juce_gui_extra juce_audio_basics juce_audio_formats juce_audio_processors)

# Compiles the given JUCE modules into one static library, keeping their usage
# requirements except the links to other modules (those come from DEPENDS).
function(lustre_juce_modules target)
  cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS;DEPENDS" ${ARGN})
  add_library(${target} STATIC)
  foreach(module ${ARG_MODULES})
    get_target_property(sources juce::${module} INTERFACE_SOURCES)
    target_sources(${target} PRIVATE ${sources})
    get_target_property(links juce::${module} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links})
      string(REGEX REPLACE "^juce::" "" bare "${link}")
      if(NOT bare IN_LIST LUSTRE_JUCE_MODULES)
        target_link_libraries(${target} PUBLIC ${link})
      endif()
    endforeach()
  endforeach()
  set(available)
  foreach(module ${LUSTRE_JUCE_MODULES})
    list(APPEND available JUCE_MODULE_AVAILABLE_${module}=1)
  endforeach()
  target_include_directories(${target} PUBLIC ${LUSTRE_JUCE_MODULES_DIR})
  target_compile_definitions(${target}
    PUBLIC ${LUSTRE_JUCE_DEFINITIONS} ${available} LINUX=1
           $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>
    PRIVATE ${ARG_DEFINITIONS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE juce::juce_recommended_config_flags)
  target_compile_options(${target} PRIVATE ${LUSTRE_THIRD_PARTY_SANITIZE_OPTIONS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# lustre_juce_library(<name> MODULES ... [DEFINITIONS ...] [DEPENDS <name>...] [LINKS ...]):
# the modules in each of JUCE's builds (<name>_test, <name>_shipped), each depending
# on the same build of the libraries named in DEPENDS and linking LINKS, and <name>,
# which stands for the build the target being linked asks for.
function(lustre_juce_library name)
  cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS;DEPENDS;LINKS" ${ARGN})
  foreach(build ${LUSTRE_JUCE_BUILDS})
    string(TOUPPER ${build} upper)
    set(depends ${ARG_DEPENDS})
    list(TRANSFORM depends APPEND _${build})
    lustre_juce_modules(${name}_${build} MODULES ${ARG_MODULES}
      DEFINITIONS ${ARG_DEFINITIONS} ${LUSTRE_JUCE_${upper}_DEFINITIONS} DEPENDS ${depends})
    target_link_libraries(${name}_${build} PUBLIC ${ARG_LINKS})
  endforeach()
  add_library(${name} INTERFACE)
  if(shipped IN_LIST LUSTRE_JUCE_BUILDS)
    target_link_libraries(${name} INTERFACE
      $<IF:$<BOOL:$<TARGET_PROPERTY:LUSTRE_SHIPPED_JUCE>>,${name}_shipped,${name}_test>)
  else()
    target_link_libraries(${name} INTERFACE ${name}_test)
  endif()
endfunction()

# curl's headers for the HTTP streams (its symbols are loaded when first used).
lustre_juce_library(lustre_juce_core MODULES juce_core LINKS juce::pkgconfig_JUCE_CURL_LINUX_DEPS)

# Debian's JUCE decodes images with the system's libpng and libjpeg.
lustre_juce_library(lustre_juce
  MODULES juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
          juce_audio_basics juce_audio_formats
  DEPENDS lustre_juce_core
  LINKS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

lustre_juce_library(lustre_juce_processors
  MODULES juce_audio_processors
  DEFINITIONS JUCE_PLUGINHOST_VST3=0 JUCE_PLUGINHOST_VST=0
  DEPENDS lustre_juce)

lustre_juce_modules(lustre_juce_processors_hosting
  MODULES juce_audio_processors
  DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=1 ${LUSTRE_JUCE_TEST_DEFINITIONS}
  DEPENDS lustre_juce_test)
target_include_directories(lustre_juce_processors_hosting PRIVATE ${LUSTRE_VST2_SDK_PATH})
target_compile_definitions(lustre_juce_processors_hosting PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=1)
