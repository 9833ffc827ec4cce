# The scene renderer's tests call it directly, without the SDK around it.
if(TARGET test_sim_scene)
  target_link_libraries(test_sim_scene PRIVATE kavrin_scene)
endif()
if(TARGET test_sim_defects)
  target_link_libraries(test_sim_defects PRIVATE kavrin_scene)
endif()
