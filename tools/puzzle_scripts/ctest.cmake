# Bug connect and bubbles played by scripts from a saved game: the boards and their names,
# chains drawn by drags and a shot from a tap, the game over with the score kept and paid, and
# home back to the menu.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(puzzle_dir ${CMAKE_BINARY_DIR}/puzzle-games-script)
  set(puzzle_scripts ${TOLVY_ROOT}/game/minigames/testdata)
  add_test(NAME game_script_bug_connect_bubbles
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && cp -r \"$2/saved\" \"$2/docs\" && cp -r \"$2/saved\" \"$2/bubbles_docs\" && \"$1\" --headless --seed 3 --scene minigame_bug_connect --script \"$3/bug_connect.script\" --documents \"$2/docs\" && \"$1\" --headless --seed 3 --scene minigame_bubbles --script \"$3/bubbles.script\" --documents \"$2/bubbles_docs\" && \"$4\" \"$3/puzzle_games_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${puzzle_dir} ${puzzle_scripts} ${Python3_EXECUTABLE})
  set_tests_properties(game_script_bug_connect_bubbles PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
