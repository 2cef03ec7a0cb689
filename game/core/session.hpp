#pragma once
// The session: the installation's switches and once-only flags, one JSON object in the
// documents folder under the setting `session_data_file`, held as the global `session`.
#include <nlohmann/json.hpp>

namespace game::session {

// A new record: music and sound on, default volumes and station, the rewarded-video and
// reminder switches from the settings, no game-services sign-in, the device's language.
nlohmann::json make_new();
// Loads the session file, or creates a new session when it is missing, empty, not JSON or
// not an object (a broken file is kept aside); fills `gpgs`, `language_index` and
// `first_run` when missing; saves in every case.
void load_or_create();

}  // namespace game::session
