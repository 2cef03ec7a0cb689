# Includes run down the layers of the README's table, and no two files depend on each other.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME layers_run_one_way
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/layers/layers_check.py --root ${TOLVY_ROOT})
# The check itself on a fixture: an include up the table is named with its line, and so are two
# files that include each other, two sources that call each other's functions and two scripts
# that import each other (one of them inside a function); a test beside the lower code may
# include the higher one.
add_test(NAME layers_check_fixture
  COMMAND sh -c "\"$1\" \"$2\" --root \"$3\"; echo \"exit status $?\""
          sh ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/layers/layers_check.py ${TOLVY_ROOT}/tools/layers/testdata/up)
set_tests_properties(layers_check_fixture PROPERTIES PASS_REGULAR_EXPRESSION
  "game/low/a.hpp:2: includes game/high/b.hpp, a layer above \\(game/low under game/high\\)\ngame/high/b.hpp:2: includes game/low/a.hpp, which includes it back \\(line 2\\)\ngame/high/d.cpp:4: calls e::go, defined in game/high/e.cpp, and game/high/e.cpp:2 calls d::run, defined here: the two depend on each other\ntools/art/p.py:2: imports tools/art/q.py, which imports it back \\(line 2\\)\nlayers_check: 6 files, 2 layers, [0-9]+ allowed hooks, 4 faults\nexit status 1")
# A mini-game's folder includes only itself and the shared frame; the frame includes no game;
# the registrations beside the folders may include them all.
add_test(NAME layers_check_sealed_fixture
  COMMAND sh -c "\"$1\" \"$2\" --root \"$3\"; echo \"exit status $?\""
          sh ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/layers/layers_check.py ${TOLVY_ROOT}/tools/layers/testdata/sealed)
set_tests_properties(layers_check_sealed_fixture PROPERTIES PASS_REGULAR_EXPRESSION
  "game/minigames/ant/ant.cpp:3: includes game/minigames/bee/bee.hpp; a file of game/minigames/ant/ includes only game/minigames/ant/ and game/minigames/frame/ there\ngame/minigames/ant/ant.cpp:4: includes game/minigames/games.hpp; a file of game/minigames/ant/ includes only game/minigames/ant/ and game/minigames/frame/ there\ngame/minigames/frame/kit.hpp:2: includes game/minigames/bee/bee.hpp; a file of game/minigames/frame/ includes only game/minigames/frame/ there\nlayers_check: 5 files, 1 layers, [0-9]+ allowed hooks, 3 faults\nexit status 1")
