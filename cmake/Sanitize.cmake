# Build type "Sanitize": the test build, with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every UB report fails the test that caused it.
set(_sanitize_flags "-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined")
# Plain variables: project() has already made empty cache entries for the
# selected build type, and a plain variable takes precedence over them.
set(CMAKE_C_FLAGS_SANITIZE "${_sanitize_flags}")
set(CMAKE_CXX_FLAGS_SANITIZE "${_sanitize_flags}")
set(CMAKE_EXE_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined")
set(CMAKE_SHARED_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined")
set(CMAKE_MODULE_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined")

# Sanitizer run-time options for every test; the suppression files say why
# each entry is there.
set(VARNEL_SANITIZER_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/ubsan.supp")
