# The pet's clip library against its manifest and its skeleton.
add_test(NAME clip_library_check
  COMMAND clip_check ${TOLVY_ROOT}/assets/images/tolvy_spine ${TOLVY_ROOT}/tools/clip/manifest.json
          ${TOLVY_ROOT}/tools/clip/clip_check/skeleton_names.json
          ${TOLVY_ROOT}/assets/data/def_animations.json ${TOLVY_ROOT}/assets/data/def_sequences.json)
set_tests_properties(clip_library_check PROPERTIES PASS_REGULAR_EXPRESSION " 0 faults")
# The pet in its setup pose and a few clips, drawn to PNG files for people to look at.
add_test(NAME clip_library_draw
  COMMAND clip_check --draw --images ${CMAKE_BINARY_DIR}/art/images/tolvy_spine
          ${TOLVY_ROOT}/assets/images/tolvy_spine ${CMAKE_BINARY_DIR}/pet_pictures c1,pupil_01,eyelashes
          angry_04:0.7 bed_idle_happy:1 bored_07:1 conductor_03:0.7 bubbles_lose_02:0 changing_03:0.4 dance_b1:0.5
          hammock_sleep_01:1 sauna_idle_01:0.5 runner_01:0.0833 runner_01:0.25 runner_catch:0.6 excited_05:0.4)
# The nose bug: its skeleton, pictures and two clips (a hop, and the taken bug's looped
# wriggle, each 1 s), drawn for people to look at.
add_test(NAME nose_bug_figure_check
  COMMAND clip_check --figure ${TOLVY_ROOT}/assets/images/spa/nose/closeup/spine_nose_bug/nosebug_skeleton.json
          ${CMAKE_BINARY_DIR}/art/images/spa/nose/closeup/spine_nose_bug ${CMAKE_BINARY_DIR}/nose_bug_pictures
          animation:1 dead:1:loop)
set_tests_properties(nose_bug_figure_check PROPERTIES PASS_REGULAR_EXPRESSION " 0 faults")
