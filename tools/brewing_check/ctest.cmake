# The brewing tables: the recipes' properties, their potions and the drawings they name.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME brewing_check COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/brewing_check/brewing_check.py --root ${TOLVY_ROOT})
endif()
