# The wound, virus and stomach rooms played by scripts from a finished first run: the rooms'
# named pieces, the virus on the pet, and the close-ups their tools open.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(hospital_rooms_dir ${CMAKE_BINARY_DIR}/hospital-rooms-script)
  set(hospital_rooms_scripts ${TOLVY_ROOT}/tools/hospital_rooms_scripts)
  add_test(NAME game_script_hospital_rooms
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$5/first_run_done.script\" --documents \"$2/saved\" && for r in wound virus stomach; do cp -r \"$2/saved\" \"$2/\${r}_docs\" && \"$1\" --headless --seed 3 --scene hospital_\${r}_room --script \"$3/\${r}_room.script\" --documents \"$2/\${r}_docs\" || exit 1; done && \"$4\" \"$3/hospital_rooms_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${hospital_rooms_dir} ${hospital_rooms_scripts} ${Python3_EXECUTABLE} ${TOLVY_ROOT}/game/testdata)
  set_tests_properties(game_script_hospital_rooms PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
