# The game executable run from a shell: bad flags, where files go, and signals.
foreach(_case unknown_scene headless_picture_beside_the_save headless_is_quiet documents_not_a_folder unsaved_log_beside_a_link lock_cannot_be_taken quit_with_an_alert_open sigterm_saves sigint_saves)
  add_test(NAME cli_${_case} COMMAND ${TOLVY_ROOT}/tools/cli_check/cli_check.sh $<TARGET_FILE:tolvy> ${_case})
endforeach()
