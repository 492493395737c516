# varnel_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...] [LAUNCHER command ...]
#                 [TIMEOUT seconds] [COST seconds])
# One GoogleTest executable, its cases registered with CTest one by one.
# LAUNCHER runs before the test (for example cmake/with-xvfb for a real display).
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# Tests run side by side under ctest -j: Tesseract's OpenMP threads would
# multiply by the number of tests running and starve them all.
# No session bus either: an address that cannot connect makes Qt's D-Bus
# probes fail at once, instead of forking dbus-launch from a large sanitized
# process, whose late answer at exit left Qt's D-Bus objects behind as leaks
# now and then.
# Tests' temporary files (GoogleTest's TempDir, and those the program under
# test makes in the temporary folder) stay in their build tree: runs of
# several checkouts side by side never meet in one /tmp name.
set(VARNEL_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
file(MAKE_DIRECTORY ${VARNEL_TEST_TMPDIR})
set(VARNEL_TEST_ENV
  TEST_TMPDIR=${VARNEL_TEST_TMPDIR}
  TMPDIR=${VARNEL_TEST_TMPDIR}
  OMP_THREAD_LIMIT=1
  DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_BINARY_DIR}/no-session-bus
  QT_QPA_PLATFORM=offscreen
  VARNEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  VARNEL_SHARED_DIR=${PROJECT_SOURCE_DIR}/../shared
  VARNEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin
  ${VARNEL_SANITIZER_ENV})

function(varnel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;COST;LOCK" "SOURCES;LIBS;LABELS;ENVIRONMENT;LAUNCHER" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The tests' own sources are glue around the code they test: unoptimised
  # they compile in half the time, and the code under test keeps its build
  # type's optimisation.
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:Sanitize>:-O0>)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The source tree for tests run by hand from any folder, without ctest's environment.
  target_compile_definitions(${T_NAME} PRIVATE VARNEL_SOURCE_TREE="${PROJECT_SOURCE_DIR}")
  # The environment reaches both the discovery run and every test through
  # env(1) as the test launcher (gtest_discover_tests cannot pass a list of
  # variables as a test property).
  set(launcher ${T_LAUNCHER} /usr/bin/env ${VARNEL_TEST_ENV} ${T_ENVIRONMENT})
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  # The labels are one property value: their separators must survive the
  # discovery script, or every label but the first is lost.
  list(JOIN T_LABELS "\\;" labels)
  # Tests that start outside programs (an office suite) may name a longer limit (seconds).
  set(timeout)
  if(T_TIMEOUT)
    set(timeout TIMEOUT ${T_TIMEOUT})
  endif()
  # COST: about how long a case takes; ctest starts the costliest first, so
  # that the long cases do not all come at the end of a run (before a run
  # has measured its own costs, as on a fresh clone).
  set(cost)
  if(T_COST)
    set(cost COST ${T_COST})
  endif()
  # LOCK: a place outside the test's own home that its cases change (the
  # folder of the test programs); cases holding the same lock never run
  # side by side.
  set(lock)
  if(T_LOCK)
    set(lock RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ${timeout} ${cost} ${lock})
endfunction()

# varnel_add_python_tests(NAME name SCRIPT file [ARGS ...] [BY_METHOD] [LABELS ...] [ENVIRONMENT ...] [COST n])
# A unittest script registered as one test per test class, a class named
# ...Test (BY_METHOD: per test method), so that its cases run side by
# side, each named name.Class (name.method). The script is run with ARGS, then the name of
# what it is to run, as unittest.main takes it. The list follows the
# script: CMake configures again when it changes.
function(varnel_add_python_tests)
  cmake_parse_arguments(T "BY_METHOD" "NAME;SCRIPT;COST" "ARGS;LABELS;ENVIRONMENT" ${ARGN})
  file(STRINGS ${T_SCRIPT} lines REGEX "^(class [A-Za-z0-9_]+Test\\(|    def test_[A-Za-z0-9_]+\\()")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${T_SCRIPT})
  set(cases)
  foreach(line IN LISTS lines)
    if(line MATCHES "^class ([A-Za-z0-9_]+Test)\\(")
      set(class ${CMAKE_MATCH_1})
      if(NOT T_BY_METHOD)
        list(APPEND cases "${class};${class}")
      endif()
    elseif(T_BY_METHOD AND line MATCHES "def (test_[A-Za-z0-9_]+)")
      list(APPEND cases "${CMAKE_MATCH_1};${class}.${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT cases)
    message(FATAL_ERROR "${T_SCRIPT}: no unittest cases found")
  endif()
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  list(LENGTH cases count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET cases ${i} label)
    list(GET cases ${j} selector)
    add_test(NAME ${T_NAME}.${label}
      COMMAND /usr/bin/env ${T_ENVIRONMENT} /usr/bin/python3 ${T_SCRIPT} ${T_ARGS} ${selector})
    set_tests_properties(${T_NAME}.${label} PROPERTIES LABELS "${T_LABELS}" COST ${T_COST})
  endforeach()
endfunction()
