# The mini-game definitions, every field by kind; a table with faults names each entry.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME minigames_def_valid
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/minigames_def_check/minigames_def_check.py --root ${TOLVY_ROOT})
  add_test(NAME minigames_def_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/minigames_def_check/minigames_def_check.py --root ${TOLVY_ROOT}
            --table ${TOLVY_ROOT}/tools/minigames_def_check/testdata/faults.json)
  set_tests_properties(minigames_def_check_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "entry 2: locked must be a level from 1.*entry 6: the hen must have a speedup_price.*entry 24: potion_index must be 11.*entry 25: a placeholder's locked is -1")
endif()
