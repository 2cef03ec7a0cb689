# No two variants of a furniture item are one drawing up to colour: the catalogue as it is, and
# the check itself on a fixture (a tinted copy, a recoloured copy and a recoloured floor tile are
# named; a new shape, a variant's shine and a wall's paint are not).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME furniture_variants_are_own_drawings
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/furniture_art/variant_check.py --root ${TOLVY_ROOT})
add_test(NAME furniture_variant_check_fixture
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/furniture_art/variant_check.py
          --table ${TOLVY_ROOT}/tools/furniture_art/testdata/table.json --art ${TOLVY_ROOT}/tools/furniture_art/testdata)
set_tests_properties(furniture_variant_check_fixture PROPERTIES PASS_REGULAR_EXPRESSION
  "FAULT hall_chair 2: images/f/chair.png is the drawing of variant 1 up to colour\nFAULT hall_chair 3: images/f/chair_blue.png is the drawing of variant 1 up to colour\nFAULT hall_floor 2: images/f/chair_blue.png is the drawing of variant 1 up to colour\nvariant_check: 4 priced variants, 3 faults")
# The drawings and the catalogue rows are the ones their generator makes.
add_test(NAME furniture_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/furniture_art/furniture_art.py --root ${TOLVY_ROOT} --check)
