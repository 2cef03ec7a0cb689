# The block puzzle's level table: full rectangles of connected pieces that fit the board;
# a table with faults names each one.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME block_puzzle_levels_valid
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/block_puzzle_levels/check.py --root ${TOLVY_ROOT})
  add_test(NAME block_puzzle_levels_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/block_puzzle_levels/check.py
            --table ${TOLVY_ROOT}/tools/block_puzzle_levels/testdata/faults.json)
  set_tests_properties(block_puzzle_levels_check_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "level 1: piece 5 has one cell.*level 2: a 0 cell.*level 3: piece 1 is not in one piece.*level 4: TOO BIG LEVEL.*level 6: the same as level 5")
endif()
