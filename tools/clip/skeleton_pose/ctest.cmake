# The pose tool over the real skeleton document, and its answer to bad input.
set(_pose_doc ${TOLVY_ROOT}/engine/skeleton/testdata/trex.json)
add_test(NAME skeleton_pose_trex COMMAND skeleton_pose ${_pose_doc} run 0.3 0.25)
set_tests_properties(skeleton_pose_trex PROPERTIES PASS_REGULAR_EXPRESSION "\"worldX\"")
add_test(NAME skeleton_pose_unknown_clip COMMAND skeleton_pose ${_pose_doc} nope 0)
add_test(NAME skeleton_pose_bad_time COMMAND skeleton_pose ${_pose_doc} run soon)
add_test(NAME skeleton_pose_not_a_skeleton COMMAND skeleton_pose ${TOLVY_ROOT}/CMakeLists.txt run 0)
set_tests_properties(skeleton_pose_unknown_clip skeleton_pose_bad_time skeleton_pose_not_a_skeleton
  PROPERTIES WILL_FAIL TRUE)
# A hand-checked value: the neck of the small document sits at 150 in the setup pose.
add_test(NAME skeleton_pose_small COMMAND skeleton_pose ${TOLVY_ROOT}/engine/skeleton/testdata/small.json slots 0.25)
set_tests_properties(skeleton_pose_small PROPERTIES
  PASS_REGULAR_EXPRESSION "\"name\": \"neck\"[^}]*\"worldY\": 150\\.0.*\"name\": \"body\"[^}]*\"color\": \"bf0040a0\",[^}]*\"drawOrder\": 3")
# Times that are not numbers are refused; a huge one poses the clip's last key.
add_test(NAME skeleton_pose_nan_time COMMAND skeleton_pose ${_pose_doc} run nan)
add_test(NAME skeleton_pose_infinite_time COMMAND skeleton_pose ${_pose_doc} run 1e400)
set_tests_properties(skeleton_pose_nan_time skeleton_pose_infinite_time PROPERTIES WILL_FAIL TRUE)
add_test(NAME skeleton_pose_wide_span COMMAND skeleton_pose ${TOLVY_ROOT}/engine/skeleton/testdata/odd_clips.json wide 1e308)
set_tests_properties(skeleton_pose_wide_span PROPERTIES PASS_REGULAR_EXPRESSION "\"worldX\"" FAIL_REGULAR_EXPRESSION "nan|\"(x|y|worldX|worldY|duration)\": null")
