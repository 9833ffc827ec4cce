# FITS files as outside tools read them: a helper writes every writer's files,
# fitsverify and astropy (Debian's python) check them.
add_executable(fitsFixtureWriter ${CMAKE_CURRENT_SOURCE_DIR}/fits/fitsFixtureWriter.cpp)
target_link_libraries(fitsFixtureWriter PRIVATE tarvo_core)
add_test(NAME fits_astropy_fitsverify
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/fits/check_fits.py
                 $<TARGET_FILE:fitsFixtureWriter> ${CMAKE_CURRENT_BINARY_DIR}/fits-check)
set_tests_properties(fits_astropy_fitsverify PROPERTIES LABELS unit)
