# Writes one CTest entry per window-test class that ui_tests has registered (BW_UI_TEST), so a new
# class gets its entry without anyone listing it. Run after each build of ui_tests.
#
#   cmake -D UI_TESTS=<ui_tests> -D OUTPUT=<file to write> -D TIMEOUT=<seconds> -P discover_ui_tests.cmake
execute_process(COMMAND ${UI_TESTS} --list
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${UI_TESTS} --list failed (${status}): ${err}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
if(listing STREQUAL "")
  message(FATAL_ERROR "${UI_TESTS} --list names no window-test class")
endif()
string(REPLACE "\n" ";" classes "${listing}")

set(script "")
foreach(class IN LISTS classes)
  if(NOT class MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${UI_TESTS} --list printed \"${class}\", not a class name")
  endif()
  string(APPEND script
    "add_test([=[ui.${class}]=] [=[${UI_TESTS}]=])\n"
    "set_tests_properties([=[ui.${class}]=] PROPERTIES "
    "ENVIRONMENT [=[QT_QPA_PLATFORM=offscreen;BW_UI_TEST=${class}]=] TIMEOUT ${TIMEOUT})\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
