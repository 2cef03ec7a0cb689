# The disco's music (beat loops and overlay phrases) and its whistle, synthesized at build time by
# tools/sound_gen/disco_sounds into the build tree's sfx/disco/ folder (nothing generated is
# committed). The sound module finds them there (see music_sounds.cmake).
set(TOLVY_DISCO_SFX_DIR ${CMAKE_BINARY_DIR}/sfx/disco)
set(_disco_sfx)
foreach(_s loop_120_bpm_2b loop_120_bpm_3b loop_120_bpm_4b loop_120_bpm_5b theme_desc theme_bbeat theme_bsynth
           theme_uku_1 theme_uku_3 theme_uku_4 theme_uku_5 theme_uku_6 theme_uku_7 theme_uku_8
           theme_bass_1 theme_bass_2 theme_bass_3 theme_dog_1 theme_dog_2 theme_scratch
           theme_horn_1 theme_horn_2 theme_horn_3 theme_guit_1 theme_guit_2 theme_guit_3 theme_guit_4
           theme_clap theme_dr_clap disco_whistle_button)
  list(APPEND _disco_sfx ${TOLVY_DISCO_SFX_DIR}/${_s}.ogg)
endforeach()
add_custom_command(OUTPUT ${_disco_sfx}
  COMMAND disco_sounds ${TOLVY_DISCO_SFX_DIR}
  DEPENDS disco_sounds ${TOLVY_ROOT}/tools/sound_gen/disco_sounds/main.cpp ${TOLVY_ROOT}/tools/sound_gen/synth.hpp
  COMMENT "disco sounds" VERBATIM)
add_custom_target(disco_room_sounds ALL DEPENDS ${_disco_sfx})
