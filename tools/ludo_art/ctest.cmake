# Ludo's drawings are the ones the generator makes from the board table: a board whose squares
# moved in the table but not in the picture fails here.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME ludo_art_matches_the_board
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/ludo_art/ludo_art.py --check)
# The lake and the river, drawn under the board, show through it.
add_test(NAME ludo_board_shows_the_water
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/ludo_art/water_check.py ${RSVG_CONVERT})
