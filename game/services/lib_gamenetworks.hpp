#pragma once
// Game services (achievements, events, cloud snapshots). The desktop has no game-services
// back end: loading the module answers a stand-in facade that records what it is asked.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/globals.hpp"

namespace game::lib_gamenetworks {

class Facade : public game::GameNetworks {
 public:
  void increment_achievement(const std::string& name, double amount) override;
  void submit_event(const std::string& name, double value) override;
  void sync_owned_items(bool merge_local) override;
  void signin() override { ++signins; }
  // Saves the game to the cloud; the stand-in counts the requests.
  void auto_save_game() { ++auto_saves; }
  int signins = 0, auto_saves = 0;
  std::vector<std::pair<std::string, double>> achievements, events;
  int owned_syncs = 0;
};

// Chooses the back end and answers the facade the start-up keeps in `gamenetworks`.
std::shared_ptr<Facade> load();
void get_achievements();

}  // namespace game::lib_gamenetworks
