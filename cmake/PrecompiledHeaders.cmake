# Nearly every source of the GUI, editor and processor libraries and of the tests
# starts by parsing JUCE's module headers and GoogleTest, which costs more than
# compiling the file itself. Those headers are precompiled once per library and once
# per test folder (the folder's tests reuse one header build: their flags are the
# same). LUSTRE_PRECOMPILED_HEADERS=OFF builds without them, e.g. to check that
# every file includes what it uses.
option(LUSTRE_PRECOMPILED_HEADERS "precompile JUCE's and GoogleTest's headers" ON)

# The compiler cache can serve sources built on a precompiled header only when it
# may ignore the header's time stamps and hash the header's inputs instead.
if(LUSTRE_PRECOMPILED_HEADERS AND LUSTRE_CCACHE)
  foreach(language C CXX)
    set(CMAKE_${language}_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${LUSTRE_CCACHE})
  endforeach()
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
