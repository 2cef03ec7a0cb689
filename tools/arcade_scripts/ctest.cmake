# The arcade games played by scripts from a saved game, each from its own copy of the saved
# documents: the archer throws its first pile, the ant smasher taps three bugs, each ends from the
# pause panel.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(arcade_dir ${CMAKE_BINARY_DIR}/arcade-script)
  set(arcade_scripts ${TOLVY_ROOT}/tools/arcade_scripts)
  add_test(NAME game_script_arcade
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/saved_game.script\" --documents \"$2/saved\" && cp -r \"$2/saved\" \"$2/archer_docs\" && cp -r \"$2/saved\" \"$2/ant_docs\" && \"$1\" --headless --seed 3 --scene minigame_archer --script \"$3/archer.script\" --documents \"$2/archer_docs\" && \"$1\" --headless --seed 3 --scene minigame_ant_smasher --script \"$3/ant_smasher.script\" --documents \"$2/ant_docs\" && \"$4\" \"$3/arcade_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${arcade_dir} ${arcade_scripts} ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/minigames/testdata)
  set_tests_properties(game_script_arcade PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
