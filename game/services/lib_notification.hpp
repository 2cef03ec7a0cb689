#pragma once
// Local reminders. The desktop has no notification centre: `init` only keeps its once-only
// state and releases the held-back first permission request.
namespace game::lib_notification {

// Whether the module is loaded (the setting `push_notifications`).
bool is_loaded();
// Initialises once; true once initialised.
bool init();

}  // namespace game::lib_notification
