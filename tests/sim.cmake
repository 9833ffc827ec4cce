# The simulator tests also load the variant libraries, and the configuration
# test calls the simulator's plain functions directly.
foreach(_t test_sim_lifecycle test_sim_geometry test_sim_timing test_sim_controls test_sim_config)
  if(TARGET ${_t})
    add_dependencies(${_t} kavrin_variants)
  endif()
endforeach()
if(TARGET test_sim_config)
  target_link_libraries(test_sim_config PRIVATE kavrin_device)
endif()
