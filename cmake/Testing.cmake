include(GoogleTest)

# The main and helpers every GUI test binary is built with.
set(LUSTRE_GUI_TEST_SUPPORT ${PROJECT_SOURCE_DIR}/tests/gui/support/GuiTestSupport.cpp
                            ${PROJECT_SOURCE_DIR}/tests/gui/support/ClipboardReading.cpp
                            ${PROJECT_SOURCE_DIR}/tests/gui/support/FocusChurn.cpp
                            ${PROJECT_SOURCE_DIR}/tests/gui/support/ScreenCapture.cpp
                            ${PROJECT_SOURCE_DIR}/tests/gui/support/XTestInput.cpp)
# The GUI tests send real input (pointer, wheel, keys) through the X server's XTest
# extension.
pkg_check_modules(XTEST REQUIRED IMPORTED_TARGET xtst x11)

# Every test binary, and the threading ones alone, so sanitizer builds can build
# just what they run.
add_custom_target(lustre_tests)
add_custom_target(lustre_threading_tests)

# lustre_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [GUI] [SUPPORT <library>])
# One GoogleTest binary; every test case runs in its own process with HOME set to
# a fresh temporary folder (see tools/run-with-temp-home.sh), and a GUI binary runs
# once more whole.
# GUI tests bring their own main (tests/gui/support, in the SUPPORT library), run under
# a virtual X display, may run modal loops (to pump messages) and log JUCE's
# assertions, which their logger turns into test failures.
function(lustre_add_test name)
  cmake_parse_arguments(ARG "GUI" "SUPPORT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  lustre_test_build_settings(${name} ${ARG_GUI})
  target_link_libraries(${name} PRIVATE ${ARG_SUPPORT} ${ARG_LIBS} GTest::gtest)
  set(emulator ${PROJECT_SOURCE_DIR}/tools/run-with-temp-home.sh)
  if(ARG_GUI)
    list(APPEND emulator ${PROJECT_SOURCE_DIR}/tools/run-on-virtual-display.sh)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  add_dependencies(lustre_tests ${name})
  if("threading" IN_LIST ARG_LABELS)
    add_dependencies(lustre_threading_tests ${name})
  endif()
  set(labels ${ARG_LABELS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 600)
  if(ARG_GUI)
    # GUI binaries also run whole, every case in one process, as a developer runs them:
    # windows, alerts and files one case leaves behind then reach the cases after it.
    add_test(NAME ${name}_whole COMMAND ${emulator} $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_whole PROPERTIES LABELS "${labels}" TIMEOUT 600)
  endif()
endfunction()

# The compile settings of test code, the same for a folder's tests (so they can share
# one precompiled header) and its support library.
function(lustre_test_build_settings target gui)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  lustre_enable_warnings(${target})
  if(gui)
    target_compile_definitions(${target} PRIVATE JUCE_LOG_ASSERTIONS=1 JUCE_MODAL_LOOPS_PERMITTED=1)
  endif()
endfunction()

# lustre_add_test_support(<name> GUI? SOURCES ... LIBS ...): a folder's test helpers
# (and for GUI folders the GUI test main) built once for all the folder's tests.
function(lustre_add_test_support name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_GUI)
    list(APPEND sources ${LUSTRE_GUI_TEST_SUPPORT})
  endif()
  add_library(${name} STATIC ${sources})
  lustre_test_build_settings(${name} ${ARG_GUI})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest)
  if(ARG_GUI)
    target_link_libraries(${name} PUBLIC PkgConfig::XTEST)
  endif()
endfunction()
