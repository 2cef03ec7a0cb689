#pragma once
// The backup document: the whole game (the game-state document and the saved files) as one
// JSON object, what the cloud save stores and loads; the merge of the owned items with their
// cloud copy; and the two ways to start over, restart (from what is stored) and reset (from
// nothing), both ending in the transit scene "scene_restart".
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/fwd.hpp"

namespace game::lib_backup {

using Json = nlohmann::json;

// The saved files that travel in a backup, in their fixed order.
const std::vector<std::string>& backup_files();

// params: {info, filename, encoded}. The document, or its JSON text (a string) when
// `encoded` is exactly true. With `filename` it is also written to that documents file.
Json export_data(const Json& params = Json());

// params: {filename} or {data, encoded}. True when the document replaced the game; false,
// with nothing changed, when there is no source, it cannot be read, it has no valid game
// state, or it could not be stored. Leaves the needs tick stopped: call restart_game next.
bool import_data(const Json& params);

// A copy of the document's metadata; false without a source; null when nothing could be
// loaded or the document has none.
Json get_info(const Json& params);

// Merges the cloud tree into the local one (the union of the owned and unlocked flags;
// local values never yield) and answers the merged value.
Json merge_owned_items(Json local, const Json& cloud, const std::string& key = "root");

// The game's own files in the documents folder, by name: the database with its "-wal" and
// "-shm", the session, the owned and rented items, the first-run marker, the other saved
// files and the caches. Nothing else there (a player's folder, a file kept aside) is the game's.
std::vector<std::string> game_files();
// Moves the game's own files that exist into a dated folder "replaced/<date>/" of the
// documents folder, so that a new game can be undone by hand; a failure skips that file.
// `report` hears each name with an empty reason, or why it could not be moved. Answers the
// folder, or an empty path when nothing was moved.
std::filesystem::path set_aside_game_files(
    const std::function<void(const std::string& name, const std::string& reason)>& report = {});

// Registers the transit scene with the scene manager (done by restart_game when missing).
void register_scene_restart(engine::scene::SceneManager& scenes);

// What a restart asks of the game services, registered by the application; with a slot
// empty the achievements are not fetched again and the cloud counts as not connected.
struct ServiceHooks {
  std::function<void()> get_achievements;
  std::function<bool()> icloud_connected;
};
ServiceHooks& service_hooks();
// Rebuilds the running game from storage through "scene_restart".
void restart_game();
// Wipes everything stored and starts a new game in tutorial mode, with the startup dialog.
void reset_game();

// A device-clock time in the C date format "%c" of the local time zone.
std::string c_date(double seconds);

// The session of a new game after a reset.
Json reset_session();

}  // namespace game::lib_backup
