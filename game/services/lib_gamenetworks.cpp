#include "game/services/lib_gamenetworks.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"

namespace game::lib_gamenetworks {

static engine::log::Logger LOG{"LIB_GAMENETWORKS"};

void Facade::increment_achievement(const std::string& name, double amount) {
  if (!(amount >= 1)) return;
  achievements.emplace_back(name, amount);
}

void Facade::submit_event(const std::string& name, double value) {
  if (!(value >= 1)) return;
  events.emplace_back(name, value);
}

void Facade::sync_owned_items(bool) { ++owned_syncs; }

std::shared_ptr<Facade> load() {
  LOG("game services stand-in loaded");
  return std::make_shared<Facade>();
}

void get_achievements() {}

}  // namespace game::lib_gamenetworks
