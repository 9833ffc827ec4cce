# The synthesis benchmarks call the scene renderer directly besides loading the library.
if(TARGET bench_sim)
  target_link_libraries(bench_sim PRIVATE kavrin_scene)
  target_compile_definitions(bench_sim PRIVATE KAVRIN_BENCH_LIBRARY="${CMAKE_BINARY_DIR}/bin/libkavrin.so")
  add_dependencies(bench_sim kavrin)
endif()
