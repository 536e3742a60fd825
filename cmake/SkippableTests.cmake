# Tests that need what a plain build machine may lack (a display server, a compositor, the
# desktop files' validators, Qt's translations) end with exit code 77 and say what is
# missing, through scripts/require_tool.sh or on their own. ctest counts that as skipped,
# unless KURSWANDLER_REQUIRE_ALL_TESTS is on: the test command sets it, so that there a
# missing tool fails the run like any other failure.
option(KURSWANDLER_REQUIRE_ALL_TESTS "Fail, rather than skip, the tests whose tools are missing" OFF)
set(KURSWANDLER_SKIP_EXIT_CODE 77)

# kurswandler_skippable_tests(TEST...): exit code 77 of these tests means "skipped".
function(kurswandler_skippable_tests)
  if(NOT KURSWANDLER_REQUIRE_ALL_TESTS)
    set_tests_properties(${ARGN} PROPERTIES SKIP_RETURN_CODE ${KURSWANDLER_SKIP_EXIT_CODE})
  endif()
endfunction()

# kurswandler_tests_here_may_skip(): every test of the calling directory, added before or
# after the call, is such a test.
macro(kurswandler_tests_here_may_skip)
  cmake_language(DEFER CALL _kurswandler_mark_tests_here)
endmacro()
function(_kurswandler_mark_tests_here)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    kurswandler_skippable_tests(${tests})
  endif()
endfunction()

# kurswandler_find_test_tool(VARIABLE PROGRAM PACKAGE TEST): finds a program that TEST
# needs when it is configured. Without it, TEST is still added, as a test that only says
# what is missing and is skipped (or fails, where every test is required); with it, the
# caller adds TEST.
function(kurswandler_find_test_tool variable program package test)
  find_program(${variable} ${program})
  if(NOT ${variable})
    kurswandler_skipped_test(${test} "${program} is not installed (Debian package ${package})")
  endif()
endfunction()

# kurswandler_skipped_test(TEST REASON): TEST, which cannot run where something it needs
# was not found when it was configured, as a test that only gives the reason.
function(kurswandler_skipped_test test reason)
  message(STATUS "The test ${test} is skipped: ${reason}")
  add_test(NAME ${test} COMMAND sh -c "echo \"SKIPPED: $0\"; exit ${KURSWANDLER_SKIP_EXIT_CODE}" "${reason}")
  kurswandler_skippable_tests(${test})
endfunction()
