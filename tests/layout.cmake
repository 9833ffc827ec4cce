# The folders' include direction: a program header included from a folder
# below its own fails this test.
add_test(NAME source_include_direction
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/check-includes.py)
set_tests_properties(source_include_direction PROPERTIES LABELS unit)

# The check itself catches a wrong include of each kind.
add_test(NAME source_include_check_catches
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/includeCheck.py ${CMAKE_SOURCE_DIR})
set_tests_properties(source_include_check_catches PROPERTIES LABELS unit)
