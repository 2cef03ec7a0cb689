# The surf race's sections checked row by row; a table with faults names each row.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME surf_race_sections_valid
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/surf_race_check/surf_race_check.py --root ${TOLVY_ROOT})
  add_test(NAME surf_race_sections_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/surf_race_check/surf_race_check.py --root ${TOLVY_ROOT}
            --table ${TOLVY_ROOT}/tools/surf_race_check/testdata/faults.json)
  set_tests_properties(surf_race_sections_check_faults PROPERTIES
    WILL_FAIL FALSE
    PASS_REGULAR_EXPRESSION "row 7: path points 2 and 3 are 70.0 apart.*row 9: does not fit from the middle.*row 12: object kind 'rock'.*row 14: next entry 31.*row 20: next is not a non-empty list.*row 17: no row's next reaches it")
endif()
