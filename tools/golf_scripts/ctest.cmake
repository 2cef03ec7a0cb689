# Golf played by a script from a saved game: the course's named objects, a shot that flies,
# and the results from the pause panel's end paying the score.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(golf_dir ${CMAKE_BINARY_DIR}/golf-script)
  add_test(NAME game_script_golf
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/saved_game.script\" --documents \"$2/saved\" && cp -r \"$2/saved\" \"$2/golf_docs\" && \"$1\" --headless --seed 3 --scene minigame_golf --script \"$3/golf.script\" --documents \"$2/golf_docs\" && \"$4\" \"$3/golf_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${golf_dir} ${TOLVY_ROOT}/tools/golf_scripts ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/minigames/testdata)
  set_tests_properties(game_script_golf PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
