# q208_add_test(NAME <target> LIBS <libs...> SOURCES <files...>
#               [OWN_MAIN] [ENVIRONMENT <VAR=value>...])
# One GoogleTest executable per unit. Natively CTest discovers its every test; cross-built for
# Windows the whole program is one test, since each start of Wine costs seconds. Each run leaves
# its results in test-results/ of the build, where scripts/skips.py finds what was skipped.
# OWN_MAIN: the sources bring their own main (the window's tests create the application there).
# ENVIRONMENT: set for the program's tests when CTest runs them, not when it lists them.
function(q208_add_test)
  cmake_parse_arguments(T "OWN_MAIN" "NAME" "LIBS;SOURCES;ENVIRONMENT" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "q208_add_test(${T_NAME}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} q208_testsupport GTest::gtest)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Relative: the program sees Windows paths, and CTest starts it in this folder.
    file(RELATIVE_PATH results ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR}/test-results)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_output=xml:${results}/${T_NAME}.xml)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
    if(T_ENVIRONMENT)
      set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
  else()
    include(GoogleTest)
    set(properties)
    if(T_ENVIRONMENT)
      set(properties PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
    # A folder per program, so that two programs' tests of one name keep their own results.
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
                         XML_OUTPUT_DIR ${CMAKE_BINARY_DIR}/test-results/${T_NAME} ${properties})
  endif()
endfunction()

# q208_add_folder_test(<target> <libs...>): the folder's every *Test.cpp as one test executable.
function(q208_add_folder_test NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  q208_add_test(NAME ${NAME} LIBS ${ARGN} SOURCES ${sources})
endfunction()
