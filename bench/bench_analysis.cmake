# The analysis benchmark builds its frames with the synthetic star fields that
# the unit tests use (a header of the test support folder).
if(TARGET bench_analysis)
  target_include_directories(bench_analysis PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()
