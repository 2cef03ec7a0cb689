# The brewing tables: the recipes' properties, their potions and the drawings they name.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME brewing_check COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/brewing_check/brewing_check.py --root ${TOLVY_ROOT})
endif()
if(Python3_Interpreter_FOUND)
  set(brew_dir ${CMAKE_BINARY_DIR}/brewing-script)
  add_test(NAME game_script_land_cauldron
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/first_run_done.script\" --documents \"$2/docs\" && \"$1\" --headless --seed 4 --scene home_tolvyland --script \"$4/cauldron.script\" --documents \"$2/docs\" && \"$5\" \"$4/cauldron_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${brew_dir} ${TOLVY_ROOT}/game/testdata ${TOLVY_ROOT}/tools/brewing_check ${Python3_EXECUTABLE})
  set_tests_properties(game_script_land_cauldron PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
