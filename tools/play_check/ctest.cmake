# Every folder here with a plan.json is one scripted check: the runner plays its scripts with the
# game and runs its check.py, registered under the name the plan's "test" gives.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  file(GLOB _play_plans CONFIGURE_DEPENDS ${TOLVY_ROOT}/tools/play_check/*/plan.json)
  foreach(_plan ${_play_plans})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_plan})
    file(READ ${_plan} _plan_text)
    string(JSON _play_test GET "${_plan_text}" test)
    get_filename_component(_play_dir ${_plan} DIRECTORY)
    get_filename_component(_play_name ${_play_dir} NAME)
    add_test(NAME ${_play_test}
      COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/play_check/play_check.py --game $<TARGET_FILE:tolvy>
              --root ${TOLVY_ROOT} --out ${CMAKE_BINARY_DIR}/play-check/${_play_name} ${_plan})
    set_tests_properties(${_play_test} PROPERTIES
      ENVIRONMENT "${TOLVY_TEST_ENV}")
    # A plan that says why it cannot be played now is registered but not run.
    string(JSON _play_off ERROR_VARIABLE _play_no_off GET "${_plan_text}" disabled)
    if(NOT _play_no_off)
      message(STATUS "scripted check ${_play_test} is off: ${_play_off}")
      set_tests_properties(${_play_test} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endif()
# Three checks that once moved under load, played on an idle and on a busy machine: the dumps
# must be the same.
if(Python3_Interpreter_FOUND)
  add_test(NAME game_script_busy_and_idle
    COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/play_check/busy_idle.py --game $<TARGET_FILE:tolvy>
            --root ${TOLVY_ROOT} --out ${CMAKE_BINARY_DIR}/play-check/busy_and_idle
            ${TOLVY_ROOT}/tools/play_check/more_games/plan.json ${TOLVY_ROOT}/tools/play_check/land_island/plan.json
            ${TOLVY_ROOT}/tools/play_check/spa_smoothie/plan.json)
  set_tests_properties(game_script_busy_and_idle PROPERTIES
    ENVIRONMENT "${TOLVY_TEST_ENV}" RUN_SERIAL TRUE)
endif()
