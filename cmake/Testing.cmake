include(GoogleTest)

# Every test binary, and the threading ones alone, so sanitizer builds can build
# just what they run.
add_custom_target(lustre_tests)
add_custom_target(lustre_threading_tests)

# lustre_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest binary; every test case runs in its own process with HOME set to
# a fresh temporary folder (see tools/run-with-temp-home.sh).
function(lustre_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tools/run-with-temp-home.sh")
  add_dependencies(lustre_tests ${name})
  if("threading" IN_LIST ARG_LABELS)
    add_dependencies(lustre_threading_tests ${name})
  endif()
  set(labels ${ARG_LABELS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 600)
endfunction()
