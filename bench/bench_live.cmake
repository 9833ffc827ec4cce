# The live benchmark loads the simulated library and builds the window's forms.
if(TARGET bench_live)
  target_compile_definitions(bench_live PRIVATE KAVRIN_BENCH_LIBRARY="${CMAKE_BINARY_DIR}/bin/libkavrin.so")
  add_dependencies(bench_live kavrin)
endif()
# The short run keeps the stream short: it only has to keep working.
if(TARGET bench_live AND TARVO_BUILD_TESTS)
  set_tests_properties(bench_live_short PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVO_BENCH_LIVE_SECONDS=2")
endif()
