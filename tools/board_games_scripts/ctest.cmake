# Ludo, solitaire and tap the dog played by scripts from a saved game: the set-up and its file,
# a spin and the game over with nothing paid; the table of 54 cards played to the paid game
# over; the first board's pair under the hint's hands and the time running out.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(board_dir ${CMAKE_BINARY_DIR}/board-games-script)
  set(board_scripts ${TOLVY_ROOT}/game/minigames/testdata)
  add_test(NAME game_script_ludo_solitaire_tap_the_dog
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && for g in ludo solitaire tap_the_dog; do cp -r \"$2/saved\" \"$2/\${g}_docs\" && \"$1\" --headless --seed 3 --scene minigame_\$g --script \"$3/\$g.script\" --documents \"$2/\${g}_docs\" || exit 1; done && \"$4\" \"$3/board_games_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${board_dir} ${board_scripts} ${Python3_EXECUTABLE})
  set_tests_properties(game_script_ludo_solitaire_tap_the_dog PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
