# The mini-game definitions, every field by kind; a table with faults names each entry.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME minigames_def_valid
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/minigames_def_check/minigames_def_check.py --root ${TOLVY_ROOT})
  add_test(NAME minigames_def_check_faults
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/minigames_def_check/minigames_def_check.py --root ${TOLVY_ROOT}
            --table ${TOLVY_ROOT}/tools/minigames_def_check/testdata/faults.json)
  set_tests_properties(minigames_def_check_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "entry 2: locked must be a level from 1.*entry 6: the hen must have a speedup_price.*entry 24: potion_index must be 11.*entry 25: a placeholder's locked is -1")
endif()
# The menu played by scripts: the grid and the doctors, the badges at level 1, the rent
# offer, and the home button and the back key that lead to the saved room.
if(Python3_Interpreter_FOUND)
  set(menu_dir ${CMAKE_BINARY_DIR}/choose-menu-script)
  set(menu_scripts ${TOLVY_ROOT}/game/minigames/testdata)
  add_test(NAME game_script_choose_menu
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --scene minigame_choose_menu --script \"$3/choose_menu.script\" --documents \"$2/a\" && \"$1\" --headless --scene minigame_choose_menu --script \"$3/choose_menu_home.script\" --documents \"$2/b\" && \"$4\" \"$3/choose_menu_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${menu_dir} ${menu_scripts} ${Python3_EXECUTABLE})
  set_tests_properties(game_script_choose_menu PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
