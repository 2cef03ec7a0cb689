# The data tables' checks: each table as shipped passes, and a table with faults names each one.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  # The mini-game definitions, every field by kind; a table with faults names each entry.
  add_test(NAME minigames_def_valid
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/minigames_def_check.py --root ${TOLVY_ROOT})
  add_test(NAME minigames_def_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/minigames_def_check.py --root ${TOLVY_ROOT}
            --table ${TOLVY_ROOT}/tools/data/testdata/minigames_def/faults.json)
  set_tests_properties(minigames_def_check_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "entry 2: locked must be a level from 1.*entry 6: the hen must have a speedup_price.*entry 24: potion_index must be 11.*entry 25: a placeholder's locked is -1")
  # The surf race's sections checked row by row; a table with faults names each row.
  add_test(NAME surf_race_sections_valid
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/surf_race_sections_check.py --root ${TOLVY_ROOT})
  add_test(NAME surf_race_sections_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/surf_race_sections_check.py --root ${TOLVY_ROOT}
            --table ${TOLVY_ROOT}/tools/data/testdata/surf_race_sections/faults.json)
  set_tests_properties(surf_race_sections_check_faults PROPERTIES
    WILL_FAIL FALSE
    PASS_REGULAR_EXPRESSION "row 7: path points 2 and 3 are 70.0 apart.*row 9: does not fit from the middle.*row 12: object kind 'rock'.*row 14: next entry 31.*row 20: next is not a non-empty list.*row 17: no row's next reaches it")
  # The block puzzle's level table: full rectangles of connected pieces that fit the board;
  # a table with faults names each one.
  add_test(NAME block_puzzle_levels_valid
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/block_puzzle_levels_check.py --root ${TOLVY_ROOT})
  add_test(NAME block_puzzle_levels_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/block_puzzle_levels_check.py
            --table ${TOLVY_ROOT}/tools/data/testdata/block_puzzle_levels/faults.json)
  set_tests_properties(block_puzzle_levels_check_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "level 1: piece 5 has one cell.*level 2: a 0 cell.*level 3: piece 1 is not in one piece.*level 4: TOO BIG LEVEL.*level 6: the same as level 5")
  # The brewing tables: the recipes' properties, their potions and the drawings they name.
  add_test(NAME brewing_check COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/brewing_check.py --root ${TOLVY_ROOT})
  # The land's layout and its object templates.
  add_test(NAME land_check COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/land_check.py --root ${TOLVY_ROOT})
  # The spa's sprite sheets against their drawings and the spa's pet actions; tables with faults
  # name each one.
  add_test(NAME spa_sheets_and_actions_valid COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/spa_check.py --root ${TOLVY_ROOT})
  add_test(NAME spa_sheets_and_actions_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/spa_check.py --root ${TOLVY_ROOT}
            --sheets ${TOLVY_ROOT}/tools/data/testdata/spa/sheets_faults.json --events ${TOLVY_ROOT}/tools/data/testdata/spa/events_faults.json)
  set_tests_properties(spa_sheets_and_actions_check_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "spa_spoon: the sheet is 200x60.*spa_broom: no sequence still.*spa_clock: forward does not run once.*sauna_idle: loops.*pool_open_mouth: does not hold.*sauna_new: its animation sauna_new has no sequence")
  # Every text key the code names is carried by every language table; a lookup of a key no
  # table has is named with its file and line.
  add_test(NAME text_keys_in_every_table
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/text_keys_check.py --root ${TOLVY_ROOT})
  add_test(NAME text_keys_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/text_keys_check.py --root ${TOLVY_ROOT}
            --sources ${TOLVY_ROOT}/tools/data/testdata/text_keys)
  set_tests_properties(text_keys_check_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "wof_not_a_key \\(lookups.cpp:3\\) is not in text_keys.json.*has no text in language_eng.*text keys: 8 faults")
  # Every scene a data table names is one the game registers; a table with faults names each row.
  if(TARGET tolvy)
    add_test(NAME scene_names_valid
      COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/scene_names_check.py --root ${TOLVY_ROOT} --game $<TARGET_FILE:tolvy>)
    # Every scene the game registers is reached from the first one by the ways a player has, and
    # can be left; it prints each scene with its path.
    add_test(NAME scene_reach_valid
      COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/scene_reach_check.py --root ${TOLVY_ROOT} --game $<TARGET_FILE:tolvy>)
    set_tests_properties(scene_names_valid scene_reach_valid PROPERTIES ENVIRONMENT "${TOLVY_TEST_ENV}")
  endif()
  add_test(NAME scene_reach_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/scene_reach_check.py --root ${TOLVY_ROOT}
            --scenes ${TOLVY_ROOT}/tools/data/testdata/scene_reach/scenes.txt --ways ${TOLVY_ROOT}/tools/data/testdata/scene_reach/ways.json
            --dumps ${TOLVY_ROOT}/tools/data/testdata/scene_reach/dumps)
  set_tests_properties(scene_reach_check_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "spa_reception: the way from home_livingroom \\(a door\\) is no longer in.*home_school: the way out \\(the HUD's close button\\) is not on screen: no shown button_close in its dump.*attic: no way in.*home_bathroom: no way out.*stand_gone: listed as a developer scene but not registered")
  add_test(NAME scene_names_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/data/scene_names_check.py --scenes ${TOLVY_ROOT}/tools/data/testdata/scene_names/scenes.txt
            --data ${TOLVY_ROOT}/tools/data/testdata/scene_names/data)
  set_tests_properties(scene_names_check_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "wish_bubbles.piano: goto_scene names the unknown scene home_music_room.*minigames_def\\[1\\]: ordination_name names the unknown scene hospital_belly_room.*world_map_layout\\[1\\] \\(hen_house\\): scene_name names the unknown scene minigame_hens")
endif()
