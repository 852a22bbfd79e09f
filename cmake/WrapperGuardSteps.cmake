# The steps the guards of JUCE's wrappers share (included by the Guard*.cmake
# scripts): read the wrapper into `text`, change it at exact lines, write the
# copy. A line that cannot be found (another JUCE) stops the build rather than
# ship an unguarded wrapper.

function(guard_read source)
  file(READ "${source}" content)
  string(REPLACE "\r\n" "\n" content "${content}")   # JUCE writes its wrappers with CRLF line ends
  set(text "${content}" PARENT_SCOPE)
endfunction()

function(guard_replace_once anchor replacement)
  string(FIND "${text}" "${anchor}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "Wrapper guard: this JUCE's wrapper lacks the lines\n${anchor}")
  endif()
  string(REPLACE "${anchor}" "${replacement}" patched "${text}")
  set(text "${patched}" PARENT_SCOPE)
endfunction()

# Both take the text to add after (or before) the exact lines of the anchor.
function(guard_insert_after anchor addition)
  guard_replace_once("${anchor}" "${anchor}${addition}")
  set(text "${text}" PARENT_SCOPE)
endfunction()

function(guard_insert_before anchor addition)
  guard_replace_once("${anchor}" "${addition}${anchor}")
  set(text "${text}" PARENT_SCOPE)
endfunction()

function(guard_write output)
  file(WRITE "${output}.new" "${text}")
  file(RENAME "${output}.new" "${output}")
endfunction()
