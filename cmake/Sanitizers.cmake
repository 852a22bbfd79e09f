# LUSTRE_SANITIZE=address builds everything with AddressSanitizer and UBSan,
# LUSTRE_SANITIZE=thread with ThreadSanitizer.
if(LUSTRE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # JUCE's own sources keep AddressSanitizer but not UBSan: JUCE 7.0.5 copies empty
  # blocks through null pointers and shifts negative values in its ZIP writer, which
  # UBSan stops on, and JUCE is not ours to change. Our code keeps both.
  set(LUSTRE_THIRD_PARTY_SANITIZE_OPTIONS -fno-sanitize=undefined)
elseif(LUSTRE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
