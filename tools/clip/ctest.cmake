# The committed clips are what the generator writes from its data.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME clip_library_fresh COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/clip/clip_gen.py --check)
endif()
if(Python3_Interpreter_FOUND)
  add_test(NAME sheep_clips_fresh COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/clip/sheep_gen.py --check)
endif()
