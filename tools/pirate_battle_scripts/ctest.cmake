# Pirate battle played by a script from a saved game: the ship and the frame, a ball fired by a
# drag that flies, the fleet sailing in, and the pause panel's end paying the score.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(pirate_dir ${CMAKE_BINARY_DIR}/pirate-script)
  add_test(NAME game_script_pirate_battle
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/saved_game.script\" --documents \"$2/saved\" && cp -r \"$2/saved\" \"$2/pirate_docs\" && \"$1\" --headless --seed 3 --scene minigame_pirate_battle --script \"$3/pirate_battle.script\" --documents \"$2/pirate_docs\" && \"$4\" \"$3/pirate_battle_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${pirate_dir} ${TOLVY_ROOT}/tools/pirate_battle_scripts ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/minigames/testdata)
  set_tests_properties(game_script_pirate_battle PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
