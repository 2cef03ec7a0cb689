# The game's drawings as the build rendered them: each renders, at its size.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME art_check
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art_check/art_check.py --rendered ${CMAKE_BINARY_DIR}/art)
# The check itself, on fixtures: a good drawing passes; each faulty one is named.
add_test(NAME art_check_good_fixture
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art_check/art_check.py --rsvg ${RSVG_CONVERT}
          --art ${TOLVY_ROOT}/tools/art_check/testdata/good)
add_test(NAME art_check_faulty_fixtures
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art_check/art_check.py --rsvg ${RSVG_CONVERT}
          --art ${TOLVY_ROOT}/tools/art_check/testdata/faulty --sizes ${TOLVY_ROOT}/tools/art_check/testdata/faulty/sizes.json)
set_tests_properties(art_check_faulty_fixtures PROPERTIES PASS_REGULAR_EXPRESSION
  "broken.svg: does not render.*not_svg.svg: does not render.*percent.svg: width.*wrong_size.svg: drawn 20x10, the image is 30x10.*4 faults")
# The build's render step: a drawing that fails names itself and leaves no picture behind.
add_test(NAME art_render_step_fails_cleanly
  COMMAND sh -c "sh \"$1\" \"$2\" \"$3\" \"$4/broken.png\" \"$4/broken-hd.png\"; s=$?; ls \"$4\" 2>/dev/null; echo \"exit status $s\""
          sh ${TOLVY_ROOT}/tools/art_check/render_svg.sh ${RSVG_CONVERT}
          ${TOLVY_ROOT}/tools/art_check/testdata/faulty/images/broken.svg ${CMAKE_BINARY_DIR}/art-render-step)
set_tests_properties(art_render_step_fails_cleanly PROPERTIES PASS_REGULAR_EXPRESSION
  "art: cannot render [^\n]*broken.svg\nexit status 1")
# Every image the game names is drawn: an image nobody drew fails, naming itself.
add_test(NAME art_nothing_undrawn
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art_check/art_check.py --undrawn)
# The same list on a fixture: a name in the data and one in the code without drawings fail it.
add_test(NAME art_undrawn_fixture_fails
  COMMAND sh -c "\"$1\" \"$2\" --root \"$3\" --undrawn; echo \"exit status $?\""
          sh ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/art_check/art_check.py ${TOLVY_ROOT}/tools/art_check/testdata/undrawn)
set_tests_properties(art_undrawn_fixture_fails PROPERTIES PASS_REGULAR_EXPRESSION
  "not drawn yet: images/named_in_code.png\nnot drawn yet: images/not_drawn.png\nart_check: 2 not drawn yet\nexit status 1")
