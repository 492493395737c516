# Build type "Sanitize": the test build, with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every UB report fails the test that caused it.
# Line tables only (-g1), compressed (-gz): sanitizer reports still name file
# and line, and the build tree of several hundred test programs stays a few
# gigabytes, which a CI machine with little free disk can hold.
set(_sanitize_flags "-O1 -g1 -gz -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined")
# Plain variables: project() has already made empty cache entries for the
# selected build type, and a plain variable takes precedence over them.
set(CMAKE_C_FLAGS_SANITIZE "${_sanitize_flags}")
set(CMAKE_CXX_FLAGS_SANITIZE "${_sanitize_flags}")
set(_sanitize_link_flags "-gz -fsanitize=address,undefined")
set(CMAKE_EXE_LINKER_FLAGS_SANITIZE "${_sanitize_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_SANITIZE "${_sanitize_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_SANITIZE "${_sanitize_link_flags}")

# Sanitizer run-time options for every test; the suppression files say why
# each entry is there.
set(VARNEL_SANITIZER_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/asan.supp"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/ubsan.supp")

# The sanitizer options again with a limit on one allocation, for the tests
# that name them (the fuzz replays, the readers of outside files): an
# allocation above it ends the test with a report, as libFuzzer's
# -malloc_limit_mb ends a fuzzing run (tools/fuzz/run-fuzzers). A reader
# that sizes a buffer from a file's claim fails there even where the
# allocation would have succeeded.
set(VARNEL_MOST_ALLOCATION_MB 500)
set(VARNEL_ALLOCATION_LIMIT_ENV ${VARNEL_SANITIZER_ENV})
list(FILTER VARNEL_ALLOCATION_LIMIT_ENV INCLUDE REGEX "^ASAN_OPTIONS=")
list(TRANSFORM VARNEL_ALLOCATION_LIMIT_ENV APPEND ":max_allocation_size_mb=${VARNEL_MOST_ALLOCATION_MB}")

# The test build's programs run by hand with the same options:
#   build/test/run-sanitized build/test/bin/varnel PAGE
if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  set(_quoted "")
  foreach(_assignment IN LISTS VARNEL_SANITIZER_ENV)
    string(APPEND _quoted " '${_assignment}'")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/run-sanitized "#!/bin/sh\nexec env${_quoted} \"$@\"\n")
  file(CHMOD ${CMAKE_BINARY_DIR}/run-sanitized PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
