# LUSTRE_SANITIZE=address builds everything with AddressSanitizer and UBSan,
# LUSTRE_SANITIZE=thread with ThreadSanitizer.
if(LUSTRE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(LUSTRE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
