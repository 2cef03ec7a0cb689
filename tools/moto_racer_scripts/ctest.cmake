# The moto racer played by a script from a saved game: the scooter, the pet, the handlebar, the
# pedal zones, the hills and the frame's gauge; a jump that lifts, the gas that brings new
# hills, and the results from the pause panel's end paying the score.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(moto_dir ${CMAKE_BINARY_DIR}/moto-racer-script)
  add_test(NAME game_script_moto_racer
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/saved_game.script\" --documents \"$2/saved\" && cp -r \"$2/saved\" \"$2/moto_docs\" && \"$1\" --headless --seed 3 --scene minigame_moto_racer --script \"$3/moto_racer.script\" --documents \"$2/moto_docs\" && \"$4\" \"$3/moto_racer_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${moto_dir} ${TOLVY_ROOT}/tools/moto_racer_scripts ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/minigames/testdata)
  set_tests_properties(game_script_moto_racer PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
