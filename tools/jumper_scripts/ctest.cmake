# The jumper played by a script from a saved game with a record: the bird bounces after the first
# touch, the pause panel's end keeps the score and pays it, leaving writes the record, and the
# next visit draws its line.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(jumper_dir ${CMAKE_BINARY_DIR}/jumper-script)
  add_test(NAME game_script_jumper
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/saved_game.script\" --documents \"$2/saved\" && cp -r \"$2/saved\" \"$2/jumper_docs\" && printf '{\"best\": 400, \"last\": 200}' > \"$2/jumper_docs/jumper_stats\" && \"$1\" --headless --seed 4 --scene minigame_jumper --script \"$3/jumper.script\" --documents \"$2/jumper_docs\" && cp \"$2/jumper_docs/jumper_stats\" \"$2/jumper_stats_after\" && \"$1\" --headless --seed 5 --scene minigame_jumper --script \"$3/jumper_again.script\" --documents \"$2/jumper_docs\" && \"$4\" \"$3/jumper_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${jumper_dir} ${TOLVY_ROOT}/tools/jumper_scripts ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/minigames/testdata)
  set_tests_properties(game_script_jumper PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
