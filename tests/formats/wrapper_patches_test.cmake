# cmake -DCHECK=pin|exactness -DAPPLY=<cmake/ApplyWrapperPatches.cmake> -DPATCH_PROGRAM=<patch>
#       -DWORK=<scratch folder> [-DSOURCE=<JUCE file> -DSHA256=<pin> -DPATCHES=<patches>]
#       -P wrapper_patches_test.cmake
#
# The step that patches JUCE's wrappers, run as the build runs it:
#   pin:       the pinned JUCE file with the project's patches is written; a copy that
#              differs from it in any way stops the step with "the JUCE wrapper
#              changed: review the guards" and leaves no patched copy.
#   exactness: on a small pinned fixture, patches apply in order when every hunk
#              applies exactly; a hunk whose lines are missing, or found only away
#              from the line it states (where patch would place it at an offset), or a
#              file that holds no patch stops the step and leaves no copy behind.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures 0)

# Runs the apply step; sets <prefix>_status and <prefix>_errors.
function(run_apply prefix source pinned output patches)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DSHA256=${pinned} -DOUTPUT=${output} "-DPATCHES=${patches}"
            -DPATCH_PROGRAM=${PATCH_PROGRAM} -P ${APPLY}
    RESULT_VARIABLE status OUTPUT_VARIABLE output_text ERROR_VARIABLE errors)
  set(${prefix}_status ${status} PARENT_SCOPE)
  set(${prefix}_errors "${output_text}${errors}" PARENT_SCOPE)
endfunction()

function(fail what)
  message(SEND_ERROR "${what}")
  math(EXPR count "${failures} + 1")
  set(failures ${count} PARENT_SCOPE)
endfunction()

# The step must have stopped with <message> (CMake may wrap it over lines), leaving
# neither the copy nor its work file.
function(expect_refused case status errors message output)
  string(REGEX REPLACE "[ \t\n]+" " " flat "${errors}")
  if(status EQUAL 0)
    fail("${case}: the step succeeded")
  elseif(NOT flat MATCHES "${message}")
    fail("${case}: the step stopped without \"${message}\":\n${errors}")
  endif()
  if(EXISTS "${output}" OR EXISTS "${output}.patching")
    fail("${case}: a patched copy was left behind")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

function(expect_written case status errors output)
  if(NOT status EQUAL 0 OR NOT EXISTS "${output}")
    fail("${case}: the step did not write the copy:\n${errors}")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# Writes <target> as <source> with one change: <change> is "byte <offset>" (that byte
# replaced by another; -1: the middle one), "append" (one byte more) or "lf" (the same
# text with LF line ends). Bytes are put in place with dd, since CMake reads text
# without the CR of a CRLF line end.
function(write_changed_copy source target change)
  get_filename_component(folder "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(REMOVE "${target}")
  if(change STREQUAL "lf")
    file(READ "${source}" content)
    file(WRITE "${target}" "${content}")
    return()
  endif()
  file(COPY_FILE "${source}" "${target}")
  file(SIZE "${source}" size)
  set(byte x)
  if(change STREQUAL "append")
    set(offset ${size})
  else()
    string(REGEX REPLACE "^byte " "" offset "${change}")
    if(offset LESS 0)
      math(EXPR offset "${size} / 2")
    endif()
    file(READ "${source}" old OFFSET ${offset} LIMIT 1 HEX)
    if(old STREQUAL "78")   # already an x
      set(byte y)
    endif()
  endif()
  execute_process(COMMAND printf ${byte} COMMAND dd of=${target} bs=1 seek=${offset} conv=notrunc status=none
                  RESULT_VARIABLE status)
  set(expected_size ${size})
  if(change STREQUAL "append")
    math(EXPR expected_size "${size} + 1")
  endif()
  file(SIZE "${target}" written)
  if(NOT status EQUAL 0 OR NOT written EQUAL expected_size)
    message(FATAL_ERROR "could not write the copy with ${change}")
  endif()
endfunction()

set(changed_message "the JUCE wrapper changed: review the guards")
set(inexact_message "does not apply exactly")

if(CHECK STREQUAL "pin")
  get_filename_component(name "${SOURCE}" NAME)
  set(output "${WORK}/patched/${name}")

  # The file the patches were reviewed for: patched.
  run_apply(pinned "${SOURCE}" "${SHA256}" "${output}" "${PATCHES}")
  expect_written("the pinned file" "${pinned_status}" "${pinned_errors}" "${output}")

  # Any other file is not, even where every patch would still apply (a byte in the
  # middle or at the start, one byte more, the same text with LF line ends).
  foreach(change "byte -1" "byte 0" "append" "lf")
    set(copy "${WORK}/changed/${name}")
    write_changed_copy("${SOURCE}" "${copy}" "${change}")
    run_apply(changed "${copy}" "${SHA256}" "${output}" "${PATCHES}")
    expect_refused("a copy with ${change}" "${changed_status}" "${changed_errors}" "${changed_message}" "${output}")
  endforeach()

elseif(CHECK STREQUAL "exactness")
  # The fixture, with CRLF line ends as JUCE writes its wrappers; the copy has LF ones.
  set(fixture "${WORK}/fixture.cpp")
  file(WRITE "${fixture}" "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine\r\n")
  file(SHA256 "${fixture}" fixture_pin)
  set(output "${WORK}/patched/fixture.cpp")

  # <name>.patch: the hunk (header and lines), after a paragraph as the project's
  # patches have.
  function(write_patch name hunk)
    file(WRITE "${WORK}/${name}.patch"
         "Says what the change does and why.\n\n--- fixture.cpp\n+++ fixture.cpp\n${hunk}")
  endfunction()
  write_patch(four "@@ -3,3 +3,3 @@\n three\n-four\n+FOUR\n five\n")
  write_patch(seven "@@ -6,3 +6,3 @@\n six\n-seven\n+SEVEN\n eight\n")
  # Lines that are in the copy, but five lines below the line the hunk states.
  write_patch(displaced "@@ -1,3 +1,3 @@\n six\n-seven\n+SEVEN\n eight\n")
  # A context that the patches before it made appear twice, neither time at the line
  # the hunk states: patch would pick one.
  write_patch(twice "@@ -6,2 +6,2 @@\n-FOUR\n+4\n five\n")
  write_patch(missing "@@ -3,3 +3,3 @@\n three\n-fourteen\n+FOURTEEN\n five\n")
  file(WRITE "${WORK}/twice_fixture.patch" "--- fixture.cpp\n+++ fixture.cpp\n@@ -8,2 +8,4 @@\n eight\n+FOUR\n+five\n nine\n")
  file(WRITE "${WORK}/prose.patch" "Only words, no hunk.\n")
  file(WRITE "${WORK}/empty.patch" "")

  set(patches "${WORK}/four.patch;${WORK}/seven.patch")
  run_apply(exact "${fixture}" "${fixture_pin}" "${output}" "${patches}")
  expect_written("exact patches" "${exact_status}" "${exact_errors}" "${output}")
  # Compared byte for byte (CMake would read the text without its CRs).
  file(WRITE "${WORK}/expected.cpp" "one\ntwo\nthree\nFOUR\nfive\nsix\nSEVEN\neight\nnine\n")
  file(SHA256 "${WORK}/expected.cpp" expected)
  if(EXISTS "${output}")
    file(SHA256 "${output}" written)
    if(NOT written STREQUAL expected)
      file(READ "${output}" patched HEX)
      fail("exact patches: the copy holds (in hex)\n${patched}")
    endif()
  endif()

  # Each refused list runs with the copy of a good run in place: it must go too.
  # Each entry: <case>|<patches after four.patch, comma-separated>
  foreach(entry "a hunk at an offset|displaced" "a hunk whose lines are missing|missing"
                "a context found twice away from its line|twice_fixture,twice"
                "a file with no hunk|prose" "an empty file|empty" "a failing patch after a good one|seven,missing")
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 case)
    list(GET fields 1 names)
    string(REPLACE "," ";" names "${names}")
    set(chosen "${WORK}/four.patch")
    foreach(patch_name ${names})
      list(APPEND chosen "${WORK}/${patch_name}.patch")
    endforeach()
    run_apply(exact "${fixture}" "${fixture_pin}" "${output}" "${patches}")
    run_apply(refused "${fixture}" "${fixture_pin}" "${output}" "${chosen}")
    expect_refused("${case}" "${refused_status}" "${refused_errors}" "${inexact_message}" "${output}")
  endforeach()

else()
  message(FATAL_ERROR "CHECK must be pin or exactness")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) failed")
endif()
