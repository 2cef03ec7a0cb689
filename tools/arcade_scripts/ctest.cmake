# Circle pong, bush and the climber played by scripts from a saved game: each game's named
# objects in the frame, a play that scores, and the results from the pause panel's end.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(arcade_dir ${CMAKE_BINARY_DIR}/minigame-arcade-script)
  set(arcade_scripts ${TOLVY_ROOT}/game/minigames/testdata)
  add_test(NAME game_script_minigame_arcade
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && for g in circle_pong bush climber; do cp -r \"$2/saved\" \"$2/\${g}_docs\" && \"$1\" --headless --seed 5 --scene minigame_\$g --script \"$3/\$g.script\" --documents \"$2/\${g}_docs\" || exit 1; done && \"$4\" \"$3/arcade_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${arcade_dir} ${arcade_scripts} ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_arcade PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
