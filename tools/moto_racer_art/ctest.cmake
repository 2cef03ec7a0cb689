# The moto racer's drawings are the ones the generator makes from the ride's tables: a picture
# whose size moved in a table but not in the drawing fails here.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME moto_racer_art_matches_the_tables
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/moto_racer_art/moto_racer_art.py --check)
