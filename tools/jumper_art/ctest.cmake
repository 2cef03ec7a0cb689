# The jumper's drawings are the ones its script makes from the sheet tables: a sheet whose
# getter changed, or a drawing edited by hand, fails here.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME jumper_art_check COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/jumper_art/jumper_art.py --check)
  set_tests_properties(jumper_art_check PROPERTIES PASS_REGULAR_EXPRESSION "jumper art: 0 faults")
endif()
