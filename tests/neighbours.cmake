# The stand-in SDK of the dialog and thread tests, built into bin/ next to them.
add_library(fake_neighbour_sdk SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fakes/fakeNeighbourSdk.cpp)
target_include_directories(fake_neighbour_sdk PRIVATE ${CMAKE_SOURCE_DIR}/sdk ${CMAKE_CURRENT_SOURCE_DIR}/fakes)
set_target_properties(fake_neighbour_sdk PROPERTIES CXX_VISIBILITY_PRESET hidden)
if(TARGET test_gui_neighbours)
  add_dependencies(test_gui_neighbours fake_neighbour_sdk)
  target_include_directories(test_gui_neighbours PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fakes)
endif()
