#pragma once
// The store's game services on a Play Games platform, over the "gpgs" plug-in (its desktop
// stand-in). It starts the plug-in 100 ms after it is made, signs in and out, sends
// increments, unlocks and scores, loads the steps done, opens the store's screens and reads
// and writes the cloud snapshot; every answer goes to the facade as "gameServicesEvent".
#include <memory>
#include <string>

#include "engine/core/event_bus.hpp"
#include "engine/core/timers.hpp"
#include "engine/native/gpgs_stand_in.hpp"
#include "game/services/lib_gamenetworks.hpp"

namespace game::lib_gpgs_v3 {

class Backend : public lib_gamenetworks::Backend {
 public:
  Backend();
  ~Backend() override;

  bool init();
  void start(bool on);
  void login(bool user_initiated, int callback) override;
  void logout(bool full, int callback) override;
  bool is_connected(bool report = false) override;
  void increment_achievement(const std::string& id, const Json& steps, const std::string& key) override;
  void unlock_achievement(const std::string& id, const std::string& key) override;
  void load_achievements(bool reload) override;
  void show_achievements() override;
  void submit_event(const std::string& id, double count, const std::string& key) override;
  void submit_leaderboard_score(const std::string& id, double score, const std::string& key) override;
  void show_leaderboard(const std::string& id) override;
  void show_snapshots_dialog(const std::string& title) override;
  void save_snapshot(const std::string& name, const std::string& data, const std::string& description,
                     bool autosave) override;
  void open_snapshot(const std::string& name, bool check, int callback, bool silent) override;
  void load_snapshots(bool reload);
  void delete_snapshot(const std::string& name);

  // The plug-in, when the build has one (services on, a native build, the "play" store).
  engine::native::GpgsStandIn* plugin() const { return plugin_.get(); }

  bool initialized = false, initializing = false;
  bool gpgs_unavailable = false;
  std::string gpgs_unavailable_error;

 private:
  void on_gpgs_event(const Json& e);
  void show_unavailable_alert();
  bool signed_in();

  std::unique_ptr<engine::native::GpgsStandIn> plugin_;
  int login_callback = 0, logout_callback = 0;
  engine::TimerId autoinit_timer = 0;
  engine::ListenerId listener_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace game::lib_gpgs_v3
