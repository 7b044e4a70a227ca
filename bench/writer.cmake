q208_add_bench(NAME bench_writer LIBS q208_exchange q208_bigdrawing
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/WriterBench.cpp)
