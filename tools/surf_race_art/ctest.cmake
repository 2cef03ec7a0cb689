# Surf race's drawings are the ones their generator makes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME surf_race_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/surf_race_art/surf_race_art.py --check)
