# The hen and block puzzle played by scripts from a saved game: the hen lays eggs from quick
# taps and pays them at the end; block puzzle lays out its pieces, shows a hint, ends from the
# pause panel and comes back to its set-up dialog on restart.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(games_dir ${CMAKE_BINARY_DIR}/minigame-games-script)
  set(games_scripts ${TOLVY_ROOT}/game/minigames/testdata)
  add_test(NAME game_script_minigame_games
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && cp -r \"$2/saved\" \"$2/hen_docs\" && cp -r \"$2/saved\" \"$2/block_docs\" && \"$1\" --headless --seed 3 --scene minigame_hen --script \"$3/hen.script\" --documents \"$2/hen_docs\" && \"$1\" --headless --seed 3 --scene minigame_block_puzzle --script \"$3/block_puzzle.script\" --documents \"$2/block_docs\" && \"$4\" \"$3/minigame_games_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${games_dir} ${games_scripts} ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_games PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()

# Piano tiles played by a script from a saved game: steps on the next row's stones score and
# scroll the river, a wrong tile splashes, the time-out ends the game with its coins paid.
if(Python3_Interpreter_FOUND)
  set(piano_dir ${CMAKE_BINARY_DIR}/minigame-piano-script)
  add_test(NAME game_script_minigame_piano
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && \"$1\" --headless --seed 3 --scene minigame_piano_tiles --script \"$3/piano.script\" --documents \"$2/saved\" && \"$4\" \"$3/piano_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${piano_dir} ${TOLVY_ROOT}/game/minigames/testdata ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_piano PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()

# The nightmare played by a script from a saved game: the road under the frame with the HUD
# hidden, a swipe up a lane, the catch and the result's home button back to the bedroom with
# the coins of the score paid.
if(Python3_Interpreter_FOUND)
  set(nightmare_dir ${CMAKE_BINARY_DIR}/minigame-nightmare-script)
  add_test(NAME game_script_minigame_nightmare
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && \"$1\" --headless --seed 5 --scene minigame_nightmare --script \"$3/nightmare.script\" --documents \"$2/saved\" && \"$4\" \"$3/nightmare_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${nightmare_dir} ${TOLVY_ROOT}/game/minigames/testdata ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_nightmare PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()

# Crossy played by a script from a saved game: four taps hop rows 2 to 5, the pause panel ends
# the game at 4 points, and leaving writes the best and last distance.
if(Python3_Interpreter_FOUND)
  set(crossy_dir ${CMAKE_BINARY_DIR}/minigame-crossy-script)
  add_test(NAME game_script_minigame_crossy
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && \"$1\" --headless --seed 5 --scene minigame_crossy --script \"$3/crossy.script\" --documents \"$2/saved\" && \"$4\" \"$3/crossy_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${crossy_dir} ${TOLVY_ROOT}/game/minigames/testdata ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_crossy PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()

# Treasure island played by a script from a saved game: the chest, the pet and the health bar
# under the turned frame; the lid held open scores the gold that drops in.
if(Python3_Interpreter_FOUND)
  set(treasure_dir ${CMAKE_BINARY_DIR}/minigame-treasure-island-script)
  add_test(NAME game_script_minigame_treasure_island
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && \"$1\" --headless --seed 3 --scene minigame_treasure_island --script \"$3/treasure_island.script\" --documents \"$2/saved\" && \"$4\" \"$3/treasure_island_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${treasure_dir} ${TOLVY_ROOT}/game/minigames/testdata ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_treasure_island PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()

# Globe trotters played by a script from a saved game: the bird flies in and waits, a tap sends
# it round the globe with the first seed ahead, the wrong seeds take its three lives and the
# result's home button leads to the choice of games with the coins of the score paid.
if(Python3_Interpreter_FOUND)
  set(globe_dir ${CMAKE_BINARY_DIR}/minigame-globe-script)
  add_test(NAME game_script_minigame_globe_trotters
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && \"$1\" --headless --seed 5 --scene minigame_globe_trotters --script \"$3/globe_trotters.script\" --documents \"$2/saved\" && \"$4\" \"$3/globe_trotters_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${globe_dir} ${TOLVY_ROOT}/game/minigames/testdata ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_globe_trotters PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()

# Planet hop played by a script from a saved game: the rocket on planet_1, a tap as it points
# at planet_2, the landing there with planet_3 coming, and the end from the pause panel with
# the landing's 5 points kept.
if(Python3_Interpreter_FOUND)
  set(planet_dir ${CMAKE_BINARY_DIR}/minigame-planet-script)
  add_test(NAME game_script_minigame_planet_hop
    COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$1\" --headless --script \"$3/saved_game.script\" --documents \"$2/saved\" && \"$1\" --headless --seed 5 --scene minigame_planet_hop --script \"$3/planet_hop.script\" --documents \"$2/saved\" && \"$4\" \"$3/planet_hop_check.py\" \"$2\""
            sh $<TARGET_FILE:tolvy> ${planet_dir} ${TOLVY_ROOT}/game/minigames/testdata ${Python3_EXECUTABLE})
  set_tests_properties(game_script_minigame_planet_hop PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
