q208_add_bench(NAME bench_reader LIBS q208_exchange
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReaderBench.cpp ${CMAKE_CURRENT_LIST_DIR}/BigDrawing.cpp)
