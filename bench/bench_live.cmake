# The live benchmark loads the simulated library and builds the window's forms.
if(TARGET bench_live)
  target_compile_definitions(bench_live PRIVATE KAVRIN_BENCH_LIBRARY="${CMAKE_BINARY_DIR}/bin/libkavrin.so")
  add_dependencies(bench_live kavrin)
endif()
