# The gym played by scripts from a finished first run: the room's named pieces, the pet dropped
# onto the squat machine with its control, the HUD's shop button and the door out to the land.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(gym_dir ${CMAKE_BINARY_DIR}/gym-script)
  set(gym_scripts ${TOLVY_ROOT}/tools/gym_scripts)
  add_test(NAME game_script_gym
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/first_run_done.script\" --documents \"$2/saved\" && for r in gym gym_door; do cp -r \"$2/saved\" \"$2/\${r}_docs\" && \"$1\" --headless --seed 3 --scene home_gym --script \"$3/\${r}.script\" --documents \"$2/\${r}_docs\" || exit 1; done && \"$4\" \"$3/gym_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${gym_dir} ${gym_scripts} ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/testdata)
  set_tests_properties(game_script_gym PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
