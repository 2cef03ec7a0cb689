# Tap the dog's drawings are the ones their generator makes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME tap_the_dog_art_is_generated
  COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/tap_the_dog_art/tap_the_dog_art.py --check)
