# The connection tests drive the simulated SDK, partly through a thin shim
# (tests/fakes/simShim.cpp) that alters one answer of it.
add_library(kavrin_shim SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fakes/simShim.cpp)
target_include_directories(kavrin_shim PRIVATE ${CMAKE_SOURCE_DIR}/sdk)
target_compile_definitions(kavrin_shim PRIVATE KAVRIN_SHIM_TARGET="${CMAKE_BINARY_DIR}/bin/libkavrin.so")
set_target_properties(kavrin_shim PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_link_libraries(kavrin_shim PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(kavrin_shim kavrin)
if(TARGET test_sim_connect)
  add_dependencies(test_sim_connect kavrin_shim kavrin_variants)
endif()
