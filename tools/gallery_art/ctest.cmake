# The gallery played by a script from a saved game: the room's frames, the board opened from a
# frame, a stroke dragged on the canvas and saved through the exit button's confirmation.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(gallery_dir ${CMAKE_BINARY_DIR}/gallery-script)
  add_test(NAME game_script_gallery
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/first_run_done.script\" --documents \"$2/docs\" && \"$1\" --headless --scene home_gallery --script \"$4/gallery.script\" --documents \"$2/docs\" && \"$5\" \"$4/gallery_check.py\" \"$2\" \"$2/docs\""
            sh $<TARGET_FILE:tolvy> ${gallery_dir} ${TOLVY_ROOT}/game/testdata ${TOLVY_ROOT}/game/leisure/testdata ${Python3_EXECUTABLE})
  set_tests_properties(game_script_gallery PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
