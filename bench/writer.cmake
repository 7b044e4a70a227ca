q208_add_bench(NAME bench_writer LIBS q208_exchange
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/WriterBench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/BigDrawing.cpp)
