# Nearly every source of the GUI, editor and processor libraries and of the tests
# starts by parsing JUCE's module headers and GoogleTest, which costs more than
# compiling the file itself. Those headers are precompiled once per library and once
# per test folder (the folder's tests reuse one header build: their flags are the
# same). LUSTRE_PRECOMPILED_HEADERS=OFF builds without them, e.g. to check that
# every file includes what it uses.
option(LUSTRE_PRECOMPILED_HEADERS "precompile JUCE's and GoogleTest's headers" ON)

# The compiler cache (set up with the sloppiness this needs in the top CMakeLists)
# sees through a precompiled header only when the compiler is told to keep it.
if(LUSTRE_PRECOMPILED_HEADERS AND LUSTRE_CCACHE)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

# lustre_precompile_headers(<target> <header> ...): the target's sources start from
# these system headers, precompiled.
function(lustre_precompile_headers target)
  if(LUSTRE_PRECOMPILED_HEADERS)
    list(TRANSFORM ARGN PREPEND "<")
    list(TRANSFORM ARGN APPEND ">")
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# lustre_reuse_precompiled_headers(<target> <owner>): the target builds with the
# owner's precompiled headers (the two must build with the same flags).
function(lustre_reuse_precompiled_headers target owner)
  if(LUSTRE_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
