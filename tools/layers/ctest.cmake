# Includes run down the layers of the README's table, and no two files include each other.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME layers_run_one_way
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/layers/layers_check.py --root ${TOLVY_ROOT})
# The check itself on a fixture: an include up the table is named with its line, and so are
# two files that include each other; a test beside the lower code may include the higher one.
add_test(NAME layers_check_fixture
  COMMAND sh -c "\"$1\" \"$2\" --root \"$3\"; echo \"exit status $?\""
          sh ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/layers/layers_check.py ${TOLVY_ROOT}/tools/layers/testdata/up)
set_tests_properties(layers_check_fixture PROPERTIES PASS_REGULAR_EXPRESSION
  "game/low/a.hpp:2: includes game/high/b.hpp, a layer above \\(game/low under game/high\\)\ngame/high/b.hpp:2: includes game/low/a.hpp, which includes it back \\(line 2\\)\nlayers_check: 4 files, 2 layers, [0-9]+ allowed hooks, 2 faults\nexit status 1")
