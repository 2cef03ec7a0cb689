# The spa reception played by a script from a finished first run: its named pieces, the HUD's
# spa menu, a wall light, a door whose room the game refuses, and the pool's candles and props.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(spa_dir ${CMAKE_BINARY_DIR}/spa-script)
  set(spa_scripts ${TOLVY_ROOT}/tools/spa_scripts)
  add_test(NAME game_script_spa_reception
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/first_run_done.script\" --documents \"$2/saved\" && \"$1\" --headless --scene spa_reception --script \"$3/reception.script\" --documents \"$2/saved\" && \"$1\" --headless --scene spa_reception --script \"$3/pool.script\" --documents \"$2/saved\" && \"$1\" --headless --scene spa_reception --script \"$3/pool_props.script\" --documents \"$2/saved\" && \"$4\" \"$3/reception_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${spa_dir} ${spa_scripts} ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/testdata)
  set_tests_properties(game_script_spa_reception PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
# The sauna, started on its own (its door lies off screen from the land's entry): the sandglass and the fog.
if(Python3_Interpreter_FOUND)
  add_test(NAME game_script_spa_sauna
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/first_run_done.script\" --documents \"$2/saved\" && \"$1\" --headless --scene spa_sauna --script \"$3/sauna.script\" --documents \"$2/saved\" && \"$4\" \"$3/sauna_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${CMAKE_BINARY_DIR}/spa-sauna-script ${TOLVY_ROOT}/tools/spa_scripts ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/testdata)
  set_tests_properties(game_script_spa_sauna PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
