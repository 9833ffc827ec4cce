# The capture benchmark loads the simulated library and builds the window's forms.
if(TARGET bench_capture)
  target_compile_definitions(bench_capture PRIVATE KAVRIN_BENCH_LIBRARY="${CMAKE_BINARY_DIR}/bin/libkavrin.so")
  add_dependencies(bench_capture kavrin)
endif()
