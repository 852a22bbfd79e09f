# The plug-in binaries as shipped and as the test hosts load them (included by
# formats/CMakeLists.txt once the plug-in targets exist).
#
# A host process holds many plug-ins. Each of ours exports its format's entry points
# and nothing else, so that no other module's calls bind to our code or our copy of
# JUCE, nor ours to theirs: everything compiles with hidden visibility (see the top
# CMakeLists), and a version script (formats/exports) makes local whatever a linked
# library would still export. The `plugin_binaries` tests check the built files.

# lustre_plugin_exports(<target> <format>): only the format's entry points leave the
# target's binary. The module also stays mapped once a host has loaded it, as it did
# while its exported template statics (GNU unique symbols) kept it so: threads and
# messages that outlive a host's dlclose must not find their code gone.
function(lustre_plugin_exports target format)
  set(map ${PROJECT_SOURCE_DIR}/formats/exports/${format}.map)
  target_link_options(${target} PRIVATE LINKER:--version-script=${map} LINKER:-z,nodelete)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

lustre_plugin_exports(LustreEQ_VST3 vst3)
lustre_plugin_exports(LustreEQ_VST vst2)

# The deliverables link JUCE's shipped build (see cmake/JuceLibraries.cmake).
set_target_properties(LustreEQ_VST3 LustreEQ_VST PROPERTIES LUSTRE_SHIPPED_JUCE ON)

# The test variants: the deliverables' own objects, linked with JUCE's test build,
# whose assertion failures reach stderr where the test hosts see them. Only the link
# is repeated. They live in build/formats/test_variants/, laid out as the
# deliverables are, and are never installed:
#   LustreEQ_VST3_test  VST3/VBK KEL LustreEQ.vst3 (the module inside as JUCE lays it out)
#   LustreEQ_VST_test   VST/VBK KEL LustreEQ.so
get_target_property(LUSTRE_PLUGIN_PRODUCT LustreEQ JUCE_PRODUCT_NAME)
set(LUSTRE_TEST_VARIANTS_DIR ${CMAKE_CURRENT_BINARY_DIR}/test_variants)
set(LUSTRE_TEST_VST3_BUNDLE ${LUSTRE_TEST_VARIANTS_DIR}/VST3/${LUSTRE_PLUGIN_PRODUCT}.vst3)

function(lustre_plugin_test_variant format map folder)
  set(variant LustreEQ_${format}_test)
  add_library(${variant} MODULE $<TARGET_OBJECTS:LustreEQ_${format}>)
  target_link_libraries(${variant} PRIVATE LustreEQ)
  target_link_options(${variant} PRIVATE LINKER:--no-undefined)
  lustre_plugin_exports(${variant} ${map})
  set_target_properties(${variant} PROPERTIES
    PREFIX "" OUTPUT_NAME ${LUSTRE_PLUGIN_PRODUCT} LIBRARY_OUTPUT_DIRECTORY ${folder})
endfunction()

lustre_plugin_test_variant(VST3 vst3 ${LUSTRE_TEST_VST3_BUNDLE}/Contents/${JUCE_TARGET_ARCHITECTURE}-linux)
lustre_plugin_test_variant(VST vst2 ${LUSTRE_TEST_VARIANTS_DIR}/VST)
# Where hosts find the VST3 test variant: its bundle, not the module inside.
set_target_properties(LustreEQ_VST3_test PROPERTIES LUSTRE_BUNDLE_PATH ${LUSTRE_TEST_VST3_BUNDLE})
