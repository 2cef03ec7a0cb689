# The game's first window on a virtual 1280 by 720 screen (an X server of its own, from
# xvfb-run), with no window manager and under openbox, which draws a title bar and borders: a
# new game, an adult's year, and the window grown by the ad banner's band stays on the screen,
# as does the window of the next start. Without xvfb-run or openbox the check fails and says so:
# scripts/install-deps installs them.
find_program(TOLVY_XVFB_RUN xvfb-run)
find_program(TOLVY_OPENBOX openbox)
if(TARGET game_tests)
  foreach(manager none openbox)
    set(name first_window_on_a_1280x720_screen)
    set(under "")
    if(manager STREQUAL "openbox")
      set(name ${name}_with_a_title_bar)
      set(under ${CMAKE_CURRENT_LIST_DIR}/under_openbox.sh)
    endif()
    if(TOLVY_XVFB_RUN AND (TOLVY_OPENBOX OR manager STREQUAL "none"))
      add_test(NAME ${name}
        COMMAND ${TOLVY_XVFB_RUN} -a -s "-screen 0 1280x720x24"
                ${under} env -u SDL_VIDEODRIVER $<TARGET_FILE:game_tests> --gtest_filter=FirstWindowOnScreen.*)
    else()
      add_test(NAME ${name}
        COMMAND sh -c "echo 'xvfb-run or openbox is missing: scripts/install-deps installs them'; exit 1")
    endif()
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=1" FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endforeach()
endif()

# The window's close request (WM_DELETE_WINDOW, sent as a window manager sends it) ends the game
# with its save in several states, on a virtual screen of each of two sizes with no window
# manager.
if(TARGET tolvy)
  foreach(screen 1280x720 1024x768)
    if(TOLVY_XVFB_RUN)
      add_test(NAME close_request_on_a_${screen}_screen
        COMMAND ${TOLVY_XVFB_RUN} -a -s "-screen 0 ${screen}x24"
                python3 ${CMAKE_CURRENT_LIST_DIR}/close_request.py $<TARGET_FILE:tolvy> ${TOLVY_ROOT}
                ${CMAKE_BINARY_DIR}/close-request-${screen})
    else()
      add_test(NAME close_request_on_a_${screen}_screen
        COMMAND sh -c "echo 'xvfb-run is missing: scripts/install-deps installs it'; exit 1")
    endif()
    # Three starts of the sanitizer build, on a machine that runs the other tests beside it.
    set_tests_properties(close_request_on_a_${screen}_screen PROPERTIES
      ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=1" TIMEOUT 1200)
  endforeach()
endif()
