#pragma once
// Game services kept on the device: achievements count and complete here, the achievements
// screen is the game's own overlay, and the cloud entries explain how to back the game up.
#include <memory>
#include <string>

#include "engine/core/timers.hpp"
#include "game/services/lib_gamenetworks.hpp"

namespace game::lib_gpgs_local {

class Backend : public lib_gamenetworks::Backend {
 public:
  Backend();
  ~Backend() override;

  bool init();
  bool is_connected(bool report = false) override;
  void increment_achievement(const std::string& id, const Json& steps, const std::string& key) override;
  void unlock_achievement(const std::string& id, const std::string& key) override;
  void show_achievements() override;
  void save_snapshot(const std::string& name, const std::string& data, const std::string& description,
                     bool autosave) override;
  // Shows the backup notice (not when silent, not before the start) and then answers the
  // callback with false, so that a start-up load never waits for ever.
  void open_snapshot(const std::string& name, bool check, int callback, bool silent) override;

  bool initialized = false;

 private:
  engine::TimerId autoinit_timer = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Opens the backup help page (the setting `backup_help_url`) behind the parental gate;
// only an https address is opened.
void open_backup_help();

}  // namespace game::lib_gpgs_local
