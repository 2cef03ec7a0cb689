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
  bool is_initialized() const override { return initialized; }
  void submit_score(const std::string& leaderboard, double score) override { scores.emplace_back(leaderboard, score); }
  void show_leaderboard(const std::string& leaderboard) override { leaderboards_shown.push_back(leaderboard); }
  void signout() override { ++signouts; }
  void user_signin() override { ++user_signins; }
  bool initialized = false;
  std::vector<std::pair<std::string, double>> scores;
  std::vector<std::string> leaderboards_shown;
  int signouts = 0, user_signins = 0;
  int signins = 0;
  std::vector<std::pair<std::string, double>> achievements, events;
  int owned_syncs = 0;
};

// Chooses the back end and answers the facade the start-up keeps in `gamenetworks`.
std::shared_ptr<Facade> load();
void get_achievements();

}  // namespace game::lib_gamenetworks
