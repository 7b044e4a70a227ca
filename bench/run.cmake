q208_add_bench(NAME bench_run LIBS q208_run SOURCES ${CMAKE_CURRENT_LIST_DIR}/RunBench.cpp)
