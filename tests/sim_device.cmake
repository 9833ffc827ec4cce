# The simulator tests also load the variant libraries, and the configuration
# test calls the simulator's plain functions directly.
foreach(_t test_sim_lifecycle test_sim_geometry test_sim_timing test_sim_controls test_sim_config test_sim_connect)
  if(TARGET ${_t})
    add_dependencies(${_t} kavrin_variants)
  endif()
endforeach()
if(TARGET test_sim_config)
  target_link_libraries(test_sim_config PRIVATE kavrin_device)
endif()

# Frame statistics through the SDK need the full scene renderer; the flat
# stand-in that keeps the device logic building has no stars, dark current or
# gain to measure, so the program is only made when the renderer is there.
file(STRINGS ${CMAKE_SOURCE_DIR}/sdk/sim/scene/scene.cpp _kavrin_scene_standin REGEX "^// Stand-in scene")
if(NOT _kavrin_scene_standin)
  add_executable(test_sim_frames ${CMAKE_CURRENT_SOURCE_DIR}/sim/test_sim_frames.cpp)
  target_link_libraries(test_sim_frames PRIVATE tarvo_testsupport)
  add_dependencies(test_sim_frames kavrin)
  tarvo_register_test(test_sim_frames sim)
endif()

# The wheel test checks the wheel model directly too.
if(TARGET test_sim_wheel)
  target_link_libraries(test_sim_wheel PRIVATE kavrin_device)
endif()
if(TARGET test_sim_gpshead)
  target_link_libraries(test_sim_gpshead PRIVATE kavrin_device)
endif()
