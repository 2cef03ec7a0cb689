# Solitaire's drawings are the ones their generator makes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME solitaire_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/solitaire_art/solitaire_art.py --check)
