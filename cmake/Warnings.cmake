# The warnings the project's own code builds clean with: JUCE's recommended set,
# through one interface target that every library, test, tool and benchmark of ours
# links privately. JUCE's compiled modules keep JUCE's own flags (they never link
# it). LUSTRE_WARNINGS_AS_ERRORS turns them into errors, as the scripts CI runs do.
option(LUSTRE_WARNINGS_AS_ERRORS "make warnings in the project's own code errors" OFF)

add_library(lustre_warnings INTERFACE)
target_link_libraries(lustre_warnings INTERFACE juce::juce_recommended_warning_flags)
if(LUSTRE_WARNINGS_AS_ERRORS)
  target_compile_options(lustre_warnings INTERFACE -Werror)
endif()

function(lustre_enable_warnings target)
  target_link_libraries(${target} PRIVATE lustre_warnings)
endfunction()

