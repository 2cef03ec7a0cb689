# The land's layout and templates, and the land scene played by a script from a saved game.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME land_check COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/land_check/land_check.py --root ${TOLVY_ROOT})
  set(land_dir ${CMAKE_BINARY_DIR}/land-script)
  add_test(NAME game_script_home_tolvyland
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/first_run_done.script\" --documents \"$2/docs\" && \"$1\" --headless --seed 4 --scene home_tolvyland --script \"$4/home_tolvyland.script\" --documents \"$2/docs\" && \"$5\" \"$4/home_tolvyland_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${land_dir} ${TOLVY_ROOT}/game/testdata ${TOLVY_ROOT}/tools/land_check ${Python3_EXECUTABLE})
  set_tests_properties(game_script_home_tolvyland PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
