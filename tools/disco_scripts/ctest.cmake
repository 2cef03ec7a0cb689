# The disco played by a script from a finished first run: the room's pieces, the dance panel
# and three moves queued.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(disco_dir ${CMAKE_BINARY_DIR}/disco-script)
  set(disco_scripts ${TOLVY_ROOT}/tools/disco_scripts)
  add_test(NAME game_script_disco
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/first_run_done.script\" --documents \"$2/docs\" && \"$1\" --headless --seed 3 --scene home_disco --script \"$3/disco.script\" --documents \"$2/docs\" && \"$4\" \"$3/disco_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${disco_dir} ${disco_scripts} ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/testdata)
  set_tests_properties(game_script_disco PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
