# The music room's drum and piano sounds, synthesized at build time by tools/sound_gen/music_sounds
# into the build tree's sfx/minigames/ folder (nothing generated is committed).
set(TOLVY_MUSIC_SFX_DIR ${CMAKE_BINARY_DIR}/sfx/minigames)
set(_music_sfx)
foreach(_s drum_kick_02 drum_snare_01 drum_hi-hat drum_cowbell drum_cymbal_2 drum_crush drum_tom_1_01 drum_tom_2_01
           key_w_01 key_w_02 key_w_03 key_w_04 key_w_05 key_w_06 key_w_07 key_w_08 key_w_09 key_w_10
           key_b_01 key_b_02 key_b_03 key_b_04 key_b_05 key_b_06 key_b_07)
  list(APPEND _music_sfx ${TOLVY_MUSIC_SFX_DIR}/${_s}.ogg)
endforeach()
add_custom_command(OUTPUT ${_music_sfx}
  COMMAND music_sounds ${TOLVY_MUSIC_SFX_DIR}
  DEPENDS music_sounds ${TOLVY_ROOT}/tools/sound_gen/music_sounds/main.cpp ${TOLVY_ROOT}/tools/sound_gen/synth.hpp
  COMMENT "music room sounds" VERBATIM)
add_custom_target(music_room_sounds ALL DEPENDS ${_music_sfx})
# The sound module looks here for a sound the resource folder does not have.
set_property(SOURCE ${TOLVY_ROOT}/game/sound/sounds.cpp APPEND PROPERTY COMPILE_DEFINITIONS GENERATED_SOUNDS_DIR="${CMAKE_BINARY_DIR}")
