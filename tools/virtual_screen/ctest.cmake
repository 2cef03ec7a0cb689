# The game's first window on a virtual 1280 by 720 screen (an X server of its own, from
# xvfb-run): a new game, an adult's year, and the window grown by the ad banner's band stays on
# the screen. Without xvfb-run the check fails and says so: scripts/install-deps installs it.
find_program(TOLVY_XVFB_RUN xvfb-run)
if(TARGET game_tests)
  if(TOLVY_XVFB_RUN)
    add_test(NAME first_window_on_a_1280x720_screen
      COMMAND ${TOLVY_XVFB_RUN} -a -s "-screen 0 1280x720x24"
              env -u SDL_VIDEODRIVER $<TARGET_FILE:game_tests> --gtest_filter=FirstWindowOnScreen.*)
  else()
    add_test(NAME first_window_on_a_1280x720_screen
      COMMAND sh -c "echo 'xvfb-run is missing: scripts/install-deps installs it'; exit 1")
  endif()
  set_tests_properties(first_window_on_a_1280x720_screen PROPERTIES
    ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy" FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endif()
