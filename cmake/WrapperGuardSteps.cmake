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

function(guard_write output)
  file(WRITE "${output}.new" "${text}")
  file(RENAME "${output}.new" "${output}")
endfunction()
