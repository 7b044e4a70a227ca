# q208_add_test(NAME <target> LIBS <libs...> SOURCES <files...>)
# One GoogleTest executable per unit, discovered by CTest.
function(q208_add_test)
  cmake_parse_arguments(T "" "NAME" "LIBS;SOURCES" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} q208_testsupport GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
endfunction()

# q208_add_folder_test(<target> <lib>): the folder's every *Test.cpp as one test executable.
function(q208_add_folder_test NAME LIB)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  q208_add_test(NAME ${NAME} LIBS ${LIB} SOURCES ${sources})
endfunction()
