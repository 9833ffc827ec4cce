# The scene benchmark renders frames directly, without the SDK around it.
if(TARGET bench_scene)
  target_link_libraries(bench_scene PRIVATE kavrin_scene)
endif()
