# The live benchmark loads the simulated library and builds the window's forms.
if(TARGET bench_live)
  target_compile_definitions(bench_live PRIVATE KAVRIN_BENCH_LIBRARY="${CMAKE_BINARY_DIR}/bin/libkavrin.so")
  add_dependencies(bench_live kavrin)
endif()
# The frame-to-screen benchmark builds its frames with the synthetic star fields.
if(TARGET bench_live)
  target_include_directories(bench_live PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()
