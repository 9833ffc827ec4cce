# The render benchmark builds its frames with the synthetic star fields that the
# unit tests use (a header of the test support folder).
if(TARGET bench_render)
  target_include_directories(bench_render PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()
