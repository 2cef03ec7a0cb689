# Every sound of the sound table, made at build time by tools/sound_gen from the recipes of
# assets/data/sound_recipes.json into the build tree's sfx/ folder (nothing generated is
# committed); the sound module finds them there. Music and instruments are rendered through
# FluidSynth with the General MIDI soundfont.
pkg_check_modules(FLUIDSYNTH IMPORTED_TARGET fluidsynth)
pkg_check_modules(EBUR128 IMPORTED_TARGET libebur128)
if(NOT FLUIDSYNTH_FOUND OR NOT EBUR128_FOUND)
  message(FATAL_ERROR "The sounds need FluidSynth and libebur128: install the Debian packages libfluidsynth-dev and libebur128-dev (scripts/install-deps)")
endif()
set(TOLVY_SOUNDFONT /usr/share/sounds/sf2/FluidR3_GM.sf2 CACHE FILEPATH "The General MIDI soundfont music is rendered with")
if(NOT EXISTS ${TOLVY_SOUNDFONT})
  message(FATAL_ERROR "No soundfont at ${TOLVY_SOUNDFONT}: install the Debian package fluid-soundfont-gm (scripts/install-deps)")
endif()

add_executable(sound_gen
  ${TOLVY_ROOT}/tools/sound_gen/sound_gen.cpp ${TOLVY_ROOT}/tools/sound_gen/voice.cpp
  ${TOLVY_ROOT}/tools/sound_gen/effects.cpp ${TOLVY_ROOT}/tools/sound_gen/music.cpp
  ${TOLVY_ROOT}/tools/midi_to_array/midi_write.cpp)
target_include_directories(sound_gen PRIVATE ${TOLVY_ROOT})
target_compile_definitions(sound_gen PRIVATE TOLVY_SOUNDFONT="${TOLVY_SOUNDFONT}")
target_link_libraries(sound_gen PRIVATE PkgConfig::SNDFILE PkgConfig::SMF PkgConfig::FLUIDSYNTH PkgConfig::EBUR128 nlohmann_json::nlohmann_json)
# The generator renders a few minutes of audio: it is optimised and unsanitized in every tree,
# so a sanitizer build makes the sounds as fast as a release build.
set_property(TARGET sound_gen PROPERTY COMPILE_OPTIONS -O2 -Wall -Wextra)
set_property(TARGET sound_gen PROPERTY LINK_OPTIONS "")

# A few batches run side by side; each renders only the rows whose recipe (or the generator)
# changed since it made them.
set(TOLVY_SOUND_BATCHES 6)
set(_sound_stamps)
math(EXPR _last "${TOLVY_SOUND_BATCHES} - 1")
foreach(i RANGE 0 ${_last})
  set(_stamp ${CMAKE_BINARY_DIR}/sfx/.made/batch_${i}.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND sound_gen make ${TOLVY_ROOT}/assets ${CMAKE_BINARY_DIR} ${i} ${TOLVY_SOUND_BATCHES}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS sound_gen ${TOLVY_ROOT}/assets/data/sound_recipes.json ${TOLVY_ROOT}/assets/data/sounds_def.json
    COMMENT "sounds, batch ${i} of ${TOLVY_SOUND_BATCHES}" VERBATIM)
  list(APPEND _sound_stamps ${_stamp})
endforeach()
add_custom_target(sounds ALL DEPENDS ${_sound_stamps})

# Every program of the tree (the game, the tests, the benchmarks, the tools) is built with its sounds.
function(tolvy_programs_need_sounds)
  get_property(_targets DIRECTORY ${TOLVY_ROOT} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${_targets})
    get_target_property(_type ${t} TYPE)
    if(_type STREQUAL "EXECUTABLE" AND NOT t STREQUAL "sound_gen")
      add_dependencies(${t} sounds)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${TOLVY_ROOT} CALL tolvy_programs_need_sounds)

# The sound module looks here for a sound the resource folder does not have.
set_property(SOURCE ${TOLVY_ROOT}/game/sound/sounds.cpp APPEND PROPERTY COMPILE_DEFINITIONS GENERATED_SOUNDS_DIR="${CMAKE_BINARY_DIR}")

if(TOLVY_TESTS)
  # The table, the recipes and the built files agree; one spectrogram a family goes on a sheet.
  add_test(NAME sound_files_valid COMMAND sound_gen check ${TOLVY_ROOT}/assets ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/sound_sheet)
  # A sound without a recipe, or with a malformed one, is named.
  add_test(NAME sound_recipes_faults COMMAND sound_gen make ${TOLVY_ROOT}/tools/sound_gen/test_data ${CMAKE_BINARY_DIR}/sound_gen_faults 0 1)
  set_tests_properties(sound_recipes_faults PROPERTIES PASS_REGULAR_EXPRESSION
    "recipe home/bad_length: pitch must be above 0 and length within.*recipe home/no_family: no known family.*recipe home/no_style: family engine needs a style.*recipe home/wrong_style: family click has no style thunder.*sound lost_row: no recipe for its file home/lost_row")
  # Two files alike are a fault unless a recipe says it may be so.
  set(_twins ${TOLVY_ROOT}/tools/sound_gen/test_data/twins)
  add_test(NAME sound_files_alike COMMAND sh -c "\"$1\" make \"$2\" \"$3\" 0 1 && \"$1\" check \"$2\" \"$3\"; true"
           sh $<TARGET_FILE:sound_gen> ${_twins} ${CMAKE_BINARY_DIR}/sound_gen_twins)
  set_tests_properties(sound_files_alike PROPERTIES PASS_REGULAR_EXPRESSION "home/two: the same samples as home/one[^\n]*\nsound check: 3 files of 3 names, 1 problems")
  # A bark or a word without a voice's brightness, or a sound that ends in a long silence, is named.
  set(_dull ${TOLVY_ROOT}/tools/sound_gen/test_data/dull)
  add_test(NAME sound_files_heard_wrong COMMAND sh -c "\"$1\" make \"$2\" \"$3\" 0 1 && \"$1\" check \"$2\" \"$3\"; true"
           sh $<TARGET_FILE:sound_gen> ${_dull} ${CMAKE_BINARY_DIR}/sound_gen_dull)
  set_tests_properties(sound_files_heard_wrong PROPERTIES PASS_REGULAR_EXPRESSION
    "drip_01: ends in [0-9.]+ s of silence.*the barks are dull.*the words are dull")
  # Every sound the clips, the code and the data ask for has a group, a row and a built file; the
  # fixture shows each kind of fault named.
  find_package(Python3 COMPONENTS Interpreter QUIET)
  if(Python3_Interpreter_FOUND)
    add_test(NAME sound_names_heard COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/sound_gen/sound_names.py ${TOLVY_ROOT} ${CMAKE_BINARY_DIR})
    set(_names ${TOLVY_ROOT}/tools/sound_gen/test_data/names)
    add_test(NAME sound_names_faults COMMAND ${Python3_EXECUTABLE} ${TOLVY_ROOT}/tools/sound_gen/sound_names.py ${_names} ${_names}/made)
    set_tests_properties(sound_names_faults PROPERTIES WILL_FAIL FALSE PASS_REGULAR_EXPRESSION
      "event growl_20 is no sound group.*growl_30_01 has no built file.*room.cpp:4: no name of the sound table starts with key_w_.*door_shut has no row.*4 faults")
  endif()
endif()
