# Run by ctest when it starts (a test include file): lists the tests of a gtest program and adds one
# ctest entry per test suite (SPLIT suite: `--gtest_filter=Suite.*`, one process for the suite's
# cases) or per test (SPLIT case). The caller sets EXE, PREFIX, FILTER, SPLIT, LAUNCHER, WORKDIR,
# ENV (a list of NAME=value), SKIP (an exit code that means skipped, or empty) and COST (ctest
# starts costlier entries first; empty for its default). Each test's own
# result is in its entry's output. A program that cannot be listed becomes one failing entry, so
# no test goes missing silently.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

set(_entries "")
set(_failure "")
if(NOT EXISTS "${EXE}")
  set(_failure NOT_BUILT)
else()
  execute_process(COMMAND "${EXE}" --gtest_list_tests "--gtest_filter=${FILTER}"
    WORKING_DIRECTORY "${WORKDIR}" OUTPUT_VARIABLE _listing RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    set(_failure LISTING_FAILED)
  else()
    string(REPLACE ";" "\\;" _listing "${_listing}")
    string(REPLACE "\n" ";" _listing "${_listing}")
    set(_suite "")
    foreach(_line IN LISTS _listing)
      # A suite line ("Suite." or "Prefix/Suite/0.  # TypeParam = int"), then its tests, indented.
      string(REGEX REPLACE "  #.*$" "" _line "${_line}")
      if(_line MATCHES "^([^ ]+)\\.$")
        set(_suite "${CMAKE_MATCH_1}")
        if(SPLIT STREQUAL "suite")
          list(APPEND _entries "${_suite}")
        endif()
      elseif(_line MATCHES "^  ([^ ]+)$" AND SPLIT STREQUAL "case")
        list(APPEND _entries "${_suite}.${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(_entries STREQUAL "")
      set(_failure NO_TESTS)
    endif()
  endif()
endif()

if(_failure)
  # Listing again, under ctest, shows why; the entry fails whatever that listing returns.
  add_test("${PREFIX}${_failure}" "${EXE}" --gtest_list_tests "--gtest_filter=${FILTER}")
  set_tests_properties("${PREFIX}${_failure}" PROPERTIES WORKING_DIRECTORY "${WORKDIR}"
    FAIL_REGULAR_EXPRESSION ".*|^$")
endif()
foreach(_entry IN LISTS _entries)
  if(SPLIT STREQUAL "suite")
    set(_pattern "${_entry}.*")
  else()
    set(_pattern "${_entry}")
  endif()
  add_test("${PREFIX}${_entry}" ${LAUNCHER} "${EXE}" "--gtest_filter=${_pattern}")
  set_tests_properties("${PREFIX}${_entry}" PROPERTIES WORKING_DIRECTORY "${WORKDIR}")
  if(ENV)
    set_tests_properties("${PREFIX}${_entry}" PROPERTIES ENVIRONMENT "${ENV}")
  endif()
  if(NOT SKIP STREQUAL "")
    set_tests_properties("${PREFIX}${_entry}" PROPERTIES SKIP_RETURN_CODE "${SKIP}")
  endif()
  if(NOT COST STREQUAL "")
    set_tests_properties("${PREFIX}${_entry}" PROPERTIES COST "${COST}")
  endif()
endforeach()
cmake_policy(POP)
