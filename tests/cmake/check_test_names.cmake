# Checks the names of a GoogleTest program's tests: every parameterised test and typed suite must
# carry a readable name from a name generator, and the names must be the same on every run, since
# CTest keys its entries (and its failure history) by them.
#
#   cmake -D TESTS=<test program> -P check_test_names.cmake
#
# Without a generator GoogleTest numbers the cases (Suite/Prefix/Test/0), and those numbers shift
# whenever a case is added in the middle of a table.
if(NOT TESTS)
  message(FATAL_ERROR "TESTS (the test program) is not set")
endif()

function(list_tests out)
  execute_process(COMMAND ${TESTS} --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TESTS} --gtest_list_tests failed (${status}): ${err}")
  endif()
  # The comments show the printed parameter values, which are no part of the name.
  string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

# Two separate processes: a name built from a temporary path or an address differs between them.
list_tests(first)
list_tests(second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "Test names change from one run to the next:\n--- first run\n${first}\n"
                      "--- second run\n${second}")
endif()

string(REPLACE "\n" ";" lines "${first}")
set(numbered "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[^ ]")
    set(suite "${line}")
    if(line MATCHES "/[0-9]+\\.$")
      list(APPEND numbered "${line}")
    endif()
  elseif(line MATCHES "/[0-9]+$")
    string(STRIP "${line}" name)
    list(APPEND numbered "${suite}${name}")
  endif()
endforeach()
if(numbered)
  list(JOIN numbered "\n  " names)
  message(FATAL_ERROR "Numbered test names; give INSTANTIATE_TEST_SUITE_P (or TYPED_TEST_SUITE) a "
                      "name generator:\n  ${names}")
endif()
