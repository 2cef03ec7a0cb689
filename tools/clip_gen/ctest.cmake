# The committed skeleton document and clips are what the generators write from their data.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME clip_library_fresh COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/clip_gen/clip_gen.py --check)
  add_test(NAME pet_skeleton_fresh COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/pet_art/pet_art.py --check)
endif()
