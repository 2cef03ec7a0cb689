# The pirate battle's drawings are the ones their generator makes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME pirate_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/pirate_art/pirate_art.py --check)
# The ships' sea mask shows each ship whole: its tallest sails and both sides lie inside it.
add_test(NAME pirate_sea_mask_covers_the_ships
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/pirate_art/sea_mask_check.py)
