#pragma once
// The game-services plug-in of the Android builds ("gpgs"), stood in for on the desktop:
// sign-in, achievements, leaderboards and saved snapshots kept in "stand_ins/gpgs.json".
// Start-up, sign-in, sign-out and availability news go out as "gpgs_event" on the event bus;
// a call with a listener answers once through it with the same event form {action, mode,
// status ("error" on failure), info, data}. The state key "unavailable" true plays a device
// without the services: the start fails and every request is refused.
#include <functional>
#include <string>

#include "engine/native/plugin_stand_in.hpp"

namespace engine::native {

class GpgsStandIn : public PluginStandIn {
 public:
  using Listener = std::function<void(const Json& event)>;

  GpgsStandIn(Runtime& rt, const Paths& paths);

  void init();
  void SetDebugMode(bool on);
  // {silent}: a silent sign-in succeeds only for an account that signed in before.
  void sign_in(const Json& options);
  void sign_out(const Json& options = Json::object());
  bool is_connected() const { return connected_; }

  void achievements_increment(const Json& options, Listener listener);  // {achievement_id, steps}
  void achievements_unlock(const Json& options, Listener listener);     // {achievement_id}
  void achievements_load(const Json& options, Listener listener);       // {reload}
  void achievements_show();
  void leaderboards_submit(const Json& options, Listener listener);  // {leaderboard_id, score}
  void leaderboards_show(const Json& options = Json::object());      // {leaderboard_id} or all
  // {filename, create}: data {contents, description}; "SNAPSHOT_NOT_FOUND" when missing.
  void snapshots_open(const Json& options, Listener listener);
  void snapshots_save(const Json& options, Listener listener);  // {description, filename, create, contents}
  void snapshots_show(const Json& options);

  bool unavailable() const;

 private:
  // Answers a listener call on a later frame; `apply` runs on success and may fill `data`.
  void answer(const std::string& method, const std::string& action, const std::string& mode, Json args,
              std::function<bool(Json& data, std::string& info)> apply, Listener listener);
  void broadcast(const std::string& method, const std::string& action, const std::string& mode, Json args,
                 std::function<bool(std::string& info)> apply);

  bool connected_ = false;
  bool started_ = false;
};

}  // namespace engine::native
