# The project's own code builds warning-clean with these; JUCE's compiled modules
# keep JUCE's own flags.
set(LUSTRE_WARNINGS -Wall -Wextra -Wshadow)

function(lustre_enable_warnings target)
  target_compile_options(${target} PRIVATE ${LUSTRE_WARNINGS})
endfunction()
