# Circle pong, bush, the climber and the brick breaker played by scripts from a saved game: each game's named
# objects in the frame, a play that scores, and the results from the pause panel's end.
# The archer and the ant smasher the same way, from tools/arcade_scripts: the archer throws its
# first pile, the ant smasher taps three bugs.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(arcade_dir ${CMAKE_BINARY_DIR}/minigame-arcade-script)
  set(arcade_scripts ${TOLVY_ROOT}/game/minigames/testdata)
  add_test(NAME game_script_minigame_arcade
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && for g in circle_pong bush climber brick_breaker; do cp -r \"$2/saved\" \"$2/\${g}_docs\" && \"$1\" --headless --seed 5 --scene minigame_\$g --script \"$3/\$g.script\" --documents \"$2/\${g}_docs\" || exit 1; done && \"$4\" \"$3/arcade_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${arcade_dir} ${arcade_scripts} ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_arcade PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
  set(archer_ant_dir ${CMAKE_BINARY_DIR}/arcade-script)
  set(archer_ant_scripts ${TOLVY_ROOT}/tools/arcade_scripts)
  add_test(NAME game_script_archer_ant_smasher
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/saved_game.script\" --documents \"$2/saved\" && cp -r \"$2/saved\" \"$2/archer_docs\" && cp -r \"$2/saved\" \"$2/ant_docs\" && \"$1\" --headless --seed 3 --scene minigame_archer --script \"$3/archer.script\" --documents \"$2/archer_docs\" && \"$1\" --headless --seed 3 --scene minigame_ant_smasher --script \"$3/ant_smasher.script\" --documents \"$2/ant_docs\" && \"$4\" \"$3/arcade_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${archer_ant_dir} ${archer_ant_scripts} ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/minigames/testdata)
  set_tests_properties(game_script_archer_ant_smasher PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
