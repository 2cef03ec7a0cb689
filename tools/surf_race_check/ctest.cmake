# The surf race's sections checked row by row; a table with faults names each row. Then the game
# played by a script from a saved game: the surfer and the sea, a held drag that steers, the
# course coming, and the distance kept as best and last when the game is left from the pause.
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
  set(surf_dir ${CMAKE_BINARY_DIR}/minigame-surf-script)
  add_test(NAME game_script_minigame_surf_race
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && \"$1\" --headless --seed 5 --scene minigame_surf_race --script \"$3/surf_race.script\" --documents \"$2/saved\" && \"$4\" \"$3/surf_race_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${surf_dir} ${TOLVY_ROOT}/game/minigames/testdata ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_surf_race PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
