# q208_add_test(NAME <target> LIBS <libs...> SOURCES <files...>)
# One GoogleTest executable per unit. Natively CTest discovers its every test; cross-built for
# Windows the whole program is one test, since each start of Wine costs seconds.
function(q208_add_test)
  cmake_parse_arguments(T "" "NAME" "LIBS;SOURCES" ${ARGN})
  if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} q208_testsupport GTest::gtest GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
  else()
    include(GoogleTest)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# q208_add_folder_test(<target> <lib>): the folder's every *Test.cpp as one test executable.
function(q208_add_folder_test NAME LIB)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  q208_add_test(NAME ${NAME} LIBS ${LIB} SOURCES ${sources})
endfunction()
