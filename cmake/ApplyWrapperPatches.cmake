# cmake -DSOURCE=<JUCE's wrapper source> -DSHA256=<its pinned SHA-256> -DOUTPUT=<build-tree copy>
#       -DPATCHES=<patch>[;<patch>...] -DPATCH_PROGRAM=<GNU patch> -P ApplyWrapperPatches.cmake
#
# Writes the patched copy of one of JUCE's wrapper sources that the build compiles in
# its place. The patches were reviewed against one exact JUCE file, so nothing else is
# patched: a source whose SHA-256 is not the pinned one stops the build with "the JUCE
# wrapper changed: review the guards" (a Debian update of JUCE that changed the wrapper
# near a change would otherwise be patched silently). The source's CRLF line ends
# become LF in the copy, so the patches are plain LF diffs. Each patch must then apply
# exactly, in the order given: every hunk at the line it states, with all its context
# (no fuzz, no offset), so each change lands in exactly the one place it was reviewed
# at. A build that stops leaves no copy behind.
#
# Making a patch (adding a change to a wrapper): build once, so the copy of the current
# patches is in build/formats/guarded/<file>; copy it to a.cpp and b.cpp, change b.cpp,
# and write
#     diff -u --label <file> --label <file> a.cpp b.cpp > formats/wrapper-patches/<name>.patch
# Put a paragraph saying what the change does and why in front of the diff (patch
# skips the text before the first hunk), and list the file last for its wrapper in
# formats/CMakeLists.txt. Refreshing for another JUCE: make every patch again, in
# order, against the new file (the LF copy of it), review the diffs, and pin the new
# file's SHA-256 (sha256sum) in formats/CMakeLists.txt.

# Stops with the message above unless <file> has the SHA-256 <pinned>.
function(lustre_check_wrapper_pin file pinned)
  file(SHA256 "${file}" found)
  if(NOT found STREQUAL pinned)
    message(FATAL_ERROR "the JUCE wrapper changed: review the guards\n"
                        "${file} has SHA-256 ${found}; the patches under "
                        "formats/wrapper-patches were reviewed for ${pinned}.")
  endif()
endfunction()

# Applies <patch> to <file> in place and stops the build unless it applied exactly:
# GNU patch reports only the file it patched then, and anything more (a hunk placed
# at an offset, a failed hunk, text that is no patch at all) is refused.
function(lustre_apply_patch_exactly file patch patch_program)
  set(ENV{LC_ALL} C)   # the report is read, so it must be in patch's own words
  execute_process(
    COMMAND ${patch_program} --force --fuzz=0 --no-backup-if-mismatch --reject-file=- ${file} ${patch}
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
  string(REGEX MATCHALL "[^\n]+" lines "${report}")
  list(LENGTH lines count)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "" OR NOT count EQUAL 1 OR NOT lines MATCHES "^patching file ")
    file(REMOVE "${file}")
    message(FATAL_ERROR "${patch} does not apply exactly (each hunk at its line, with all its context) "
                        "to the pinned JUCE wrapper and the patches before it: review the guards\n"
                        "${report}${errors}")
  endif()
endfunction()

function(lustre_apply_wrapper_patches source pinned output patch_program patches)
  file(REMOVE "${output}")
  lustre_check_wrapper_pin("${source}" "${pinned}")
  file(READ "${source}" content)
  string(REPLACE "\r\n" "\n" content "${content}")
  set(work "${output}.patching")
  file(WRITE "${work}" "${content}")
  foreach(patch ${patches})
    lustre_apply_patch_exactly("${work}" "${patch}" "${patch_program}")
  endforeach()
  file(RENAME "${work}" "${output}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  lustre_apply_wrapper_patches("${SOURCE}" "${SHA256}" "${OUTPUT}" "${PATCH_PROGRAM}" "${PATCHES}")
endif()
