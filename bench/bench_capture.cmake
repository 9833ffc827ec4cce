# The capture benchmark loads the simulated library and builds the window's forms.
if(TARGET bench_capture)
  target_compile_definitions(bench_capture PRIVATE KAVRIN_BENCH_LIBRARY="${CMAKE_BINARY_DIR}/bin/libkavrin.so")
  add_dependencies(bench_capture kavrin)
endif()
# The short run takes every case at 1920 x 1080 only: the large cameras take
# seconds a frame to synthesise.
if(TARGET bench_capture AND TARVO_BUILD_TESTS)
  set_tests_properties(bench_capture_short PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVO_BENCH_CAPTURE_QUICK=1")
endif()
