/*
 * Holds the challenge definitions in per-run module state, reading them from the resource folder
 * on first use unless a caller has already set them.
 */
#include "game/services/lib_daily_challenge_def.hpp"

#include "engine/core/log.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/globals.hpp"

namespace game::lib_daily_challenge_def {
namespace {
struct State {
  int fixes = 0;
  bool loaded = false;
  nlohmann::json entries = nlohmann::json::array();
};
State& state() { return game::globals().module<State>(); }
}  // namespace

const nlohmann::json& table() {
  auto& s = state();
  if (!s.loaded) {
    // Set before reading, so a missing or malformed file is logged once and not read again on
    // later calls.
    s.loaded = true;
    auto j = engine::native::read_json(game::globals().resource_dir / "data" / "lib_daily_challenge_def.json");
    if (j && j->is_array()) s.entries = std::move(*j);
    else engine::log::always("LIB_DAILY_CHALLENGE_DEF", "data/lib_daily_challenge_def.json is missing or not a list");
  }
  return s.entries;
}

void set_table(nlohmann::json entries) {
  // Marks the table as loaded, since otherwise the next table() would read the file over it.
  state().loaded = true;
  state().entries = entries.is_array() ? std::move(entries) : nlohmann::json::array();
}

void fix_minigame_levels() { ++state().fixes; }
int fixes() { return state().fixes; }
}  // namespace game::lib_daily_challenge_def
