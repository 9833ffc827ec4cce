# Fake SDK libraries for the binding tests: one exporting all 87 entries, one
# with GetKAVRINNumberOfReadModes hidden by a version script.
add_library(fake_kavrin SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fakesdk/fakeKavrin.cpp)
target_include_directories(fake_kavrin PRIVATE ${CMAKE_SOURCE_DIR}/sdk)
set_target_properties(fake_kavrin PROPERTIES CXX_VISIBILITY_PRESET hidden)
add_library(fake_kavrin_missing SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fakesdk/fakeKavrin.cpp)
target_include_directories(fake_kavrin_missing PRIVATE ${CMAKE_SOURCE_DIR}/sdk)
set_target_properties(fake_kavrin_missing PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_link_options(fake_kavrin_missing PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/fakesdk/missing.map)
add_dependencies(test_unit_sdkbinding fake_kavrin fake_kavrin_missing)
