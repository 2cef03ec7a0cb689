#pragma once
// A facade that only records what the game reports (achievements, events, scores, sign-ins,
// cloud loads) and answers as a device without an account would: for tests that look at what
// a place reports, where the real services' guards and backends are beside the point.
#include <functional>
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
  void auto_save_game() override { ++auto_saves; }
  bool is_initialized() const override { return initialized; }
  void submit_score(const std::string& leaderboard, double score) override { scores.emplace_back(leaderboard, score); }
  void show_leaderboard(const std::string& leaderboard) override { leaderboards_shown.push_back(leaderboard); }
  void signout() override { ++signouts; }
  // The desktop has no game services account: a sign-in fails (and turns the switch off)
  // unless a test connects the stand-in; either way the answer comes on a later frame.
  void user_signin(std::function<void(bool ok)> done = nullptr) override;
  bool is_connected() override { return connected; }
  // There is no cloud save here unless a test provides one; the answer comes on a later frame.
  void load_game(const std::string& snapshot, std::function<void(bool loaded)> done, bool silent) override;
  void show_cloud_warning() override;
  bool initialized = false;
  std::vector<std::pair<std::string, double>> scores;
  std::vector<std::string> leaderboards_shown;
  int signouts = 0, user_signins = 0, cloud_warnings = 0;
  int signins = 0, auto_saves = 0;
  bool connected = false;
  bool cloud_save_loads = false;  // the player takes the offered cloud save
  std::vector<std::string> loads;  // the snapshots asked for
  std::vector<std::pair<std::string, double>> achievements, events;
  int owned_syncs = 0;
};

}  // namespace game::lib_gamenetworks
