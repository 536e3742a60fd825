# Tests that need what a plain build machine may lack (a display server, a compositor, the
# desktop files' validators, Qt's translations) end with exit code 77 and say what is
# missing, through scripts/require_tool.sh or on their own. ctest counts that as skipped,
# unless KURSWANDLER_REQUIRE_ALL_TESTS is on: the test command sets it, so that there a
# missing tool fails the run like any other failure.
option(KURSWANDLER_REQUIRE_ALL_TESTS "Fail, rather than skip, the tests whose tools are missing" OFF)
set(KURSWANDLER_SKIP_EXIT_CODE 77)
set(KURSWANDLER_REQUIRE_TOOL ${CMAKE_CURRENT_LIST_DIR}/../scripts/require_tool.sh)

# kurswandler_skippable_tests(TEST...): exit code 77 of these tests means "skipped".
function(kurswandler_skippable_tests)
  if(NOT KURSWANDLER_REQUIRE_ALL_TESTS)
    set_tests_properties(${ARGN} PROPERTIES SKIP_RETURN_CODE ${KURSWANDLER_SKIP_EXIT_CODE})
  endif()
endfunction()

# kurswandler_find_test_tool(VARIABLE PROGRAM PACKAGE TEST): finds a program that TEST
# needs when it is configured. Without it, TEST is still added, as a test that only says
# what is missing and is skipped (or fails, where every test is required).
function(kurswandler_find_test_tool variable program package test)
  find_program(${variable} ${program})
  if(NOT ${variable})
    message(STATUS "${program} not found (Debian package ${package}): the test ${test} is skipped")
    add_test(NAME ${test} COMMAND bash ${KURSWANDLER_REQUIRE_TOOL} ${program} ${package})
    kurswandler_skippable_tests(${test})
  endif()
endfunction()
