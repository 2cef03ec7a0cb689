# Crossy's drawings and the pet from above are the ones their generator makes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME crossy_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/crossy_art/crossy_art.py --check)
