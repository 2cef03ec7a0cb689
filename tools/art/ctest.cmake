# The game's drawings as the build rendered them: each renders, at its size.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME art_check
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/art_check.py --rendered ${CMAKE_BINARY_DIR}/art)
# The check itself, on fixtures: a good drawing passes; each faulty one is named.
add_test(NAME art_check_good_fixture
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/art_check.py --rsvg ${RSVG_CONVERT}
          --art ${TOLVY_ROOT}/tools/art/testdata/good)
add_test(NAME art_check_faulty_fixtures
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/art_check.py --rsvg ${RSVG_CONVERT}
          --art ${TOLVY_ROOT}/tools/art/testdata/faulty --sizes ${TOLVY_ROOT}/tools/art/testdata/faulty/sizes.json)
set_tests_properties(art_check_faulty_fixtures PROPERTIES PASS_REGULAR_EXPRESSION
  "broken.svg: does not render.*not_svg.svg: does not render.*percent.svg: width.*wrong_size.svg: drawn 20x10, the image is 30x10.*4 faults")
# The build's render step: a drawing that fails names itself and leaves no picture behind.
add_test(NAME art_render_step_fails_cleanly
  COMMAND sh -c "sh \"$1\" \"$2\" \"$3\" \"$4/broken.png\" \"$4/broken-hd.png\"; s=$?; ls \"$4\" 2>/dev/null; echo \"exit status $s\""
          sh ${TOLVY_ROOT}/tools/art/render_svg.sh ${RSVG_CONVERT}
          ${TOLVY_ROOT}/tools/art/testdata/faulty/images/broken.svg ${CMAKE_BINARY_DIR}/art-render-step)
set_tests_properties(art_render_step_fails_cleanly PROPERTIES PASS_REGULAR_EXPRESSION
  "art: cannot render [^\n]*broken.svg\nexit status 1")
# Every image the game names is drawn: an image nobody drew fails, naming itself.
add_test(NAME art_nothing_undrawn
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/art_check.py --undrawn)
# The same list on a fixture: a name in the data and one in the code without drawings fail it.
add_test(NAME art_undrawn_fixture_fails
  COMMAND sh -c "\"$1\" \"$2\" --root \"$3\" --undrawn; echo \"exit status $?\""
          sh ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/art_check.py ${TOLVY_ROOT}/tools/art/testdata/undrawn)
set_tests_properties(art_undrawn_fixture_fails PROPERTIES PASS_REGULAR_EXPRESSION
  "not drawn yet: images/named_in_code.png\nnot drawn yet: images/not_drawn.png\nart_check: 2 not drawn yet\nexit status 1")
# Crossy's drawings and the pet from above are the ones their generator makes.
add_test(NAME crossy_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/crossy_art.py --check)
# The jumper's drawings are the ones its script makes from the sheet tables: a sheet whose
# getter changed, or a drawing edited by hand, fails here.
add_test(NAME jumper_art_check COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/jumper_art.py --check)
set_tests_properties(jumper_art_check PROPERTIES PASS_REGULAR_EXPRESSION "jumper art: 0 faults")
# Ludo's drawings are the ones the generator makes from the board table: a board whose squares
# moved in the table but not in the picture fails here.
add_test(NAME ludo_art_matches_the_board
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/ludo_art.py --check)
# The lake and the river, drawn under the board, show through it.
add_test(NAME ludo_board_shows_the_water
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/ludo_water_check.py ${RSVG_CONVERT})
# The moto racer's drawings are the ones the generator makes from the ride's tables: a picture
# whose size moved in a table but not in the drawing fails here.
add_test(NAME moto_racer_art_matches_the_tables
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/moto_racer_art.py --check)
# The pirate battle's drawings are the ones their generator makes.
add_test(NAME pirate_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/pirate_art.py --check)
# The ships' sea mask shows each ship whole: its tallest sails and both sides lie inside it.
add_test(NAME pirate_sea_mask_covers_the_ships
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/pirate_sea_mask_check.py)
# Solitaire's drawings are the ones their generator makes.
add_test(NAME solitaire_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/solitaire_art.py --check)
# The spa reception's drawings are the ones their generator makes.
add_test(NAME spa_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/spa_art.py --check)
# Surf race's drawings are the ones their generator makes.
add_test(NAME surf_race_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/surf_race_art.py --check)
# Tap the dog's drawings are the ones their generator makes.
add_test(NAME tap_the_dog_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/tap_the_dog_art.py --check)
# No two variants of a furniture item are one drawing up to colour: the catalogue as it is, and
# the check itself on a fixture (a tinted copy, a recoloured copy and a recoloured floor tile are
# named; a new shape, a variant's shine and a wall's paint are not).
add_test(NAME furniture_variants_are_own_drawings
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/furniture_variant_check.py --root ${TOLVY_ROOT})
add_test(NAME furniture_variant_check_fixture
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/furniture_variant_check.py
          --table ${TOLVY_ROOT}/tools/art/testdata/furniture/table.json --art ${TOLVY_ROOT}/tools/art/testdata/furniture)
set_tests_properties(furniture_variant_check_fixture PROPERTIES PASS_REGULAR_EXPRESSION
  "FAULT hall_chair 2: images/f/chair.png is the drawing of variant 1 up to colour\nFAULT hall_chair 3: images/f/chair_blue.png is the drawing of variant 1 up to colour\nFAULT hall_floor 2: images/f/chair_blue.png is the drawing of variant 1 up to colour\nvariant_check: 4 priced variants, 3 faults")
# The drawings and the catalogue rows are the ones their generator makes.
add_test(NAME furniture_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/furniture_art.py --root ${TOLVY_ROOT} --check)
# The pet's skeleton document and part drawings are what the generator writes from its data.
add_test(NAME pet_skeleton_fresh COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/pet_art.py --check)
add_test(NAME mandala_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/mandala_art.py --check)
# The tops' and bottoms' shop pictures, catalogue rows and names are the ones their table makes.
add_test(NAME pet_wardrobe_is_generated COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/pet_wardrobe.py --check)
# The hats', shoes', necklaces' and earrings' shop pictures, rows and names likewise.
add_test(NAME pet_accessories_are_generated COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art/pet_accessories.py --check)
