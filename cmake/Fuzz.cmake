# Option VARNEL_FUZZ: also build every fuzz target as a libFuzzer program
# (fuzz/, run by tools/fuzz/run-fuzzers). libFuzzer comes with clang, so a
# fuzz build is configured with clang; the normal build never needs it. The
# whole build is then instrumented for coverage, so that libFuzzer sees the
# branches of the readers and not only of the targets.
option(VARNEL_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)
if(VARNEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VARNEL_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
