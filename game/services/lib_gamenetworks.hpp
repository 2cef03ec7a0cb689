#pragma once
// The one door to a game service: sign-in, achievements, events, leaderboards and the cloud
// snapshot. One backend is chosen when the module loads (the store's services, services kept
// on the device, or iCloud's snapshot records); every answer comes back as the bus event
// "gameServicesEvent" {action, status "true"/"false", real_name, value, callback}, where
// `callback` is the number under which the facade keeps the caller's function.
// Refused achievement, event and score operations wait in "local_buffer.dat" until the next
// sign-in.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event_bus.hpp"
#include "engine/core/timers.hpp"
#include "game/core/globals.hpp"
#include "game/services/lib_gamenetworks_recorder.hpp"

namespace game::lib_gamenetworks {

// An increment is not sent once the stored steps exceed max_steps times this.
constexpr double ach_max_factor = 1.1;
inline constexpr const char* kBufferFile = "local_buffer.dat";

// What the facade asks of a backend. Results are reported as "gameServicesEvent"; `callback`
// is the facade's number for a caller's function (0: none).
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void login(bool /*user_initiated*/, int /*callback*/) {}
  virtual void logout(bool /*full*/, int /*callback*/) {}
  virtual bool is_connected(bool /*report*/ = false) { return false; }
  virtual void increment_achievement(const std::string& /*id*/, const Json& /*steps*/, const std::string& /*key*/) {}
  virtual void unlock_achievement(const std::string& /*id*/, const std::string& /*key*/) {}
  virtual void load_achievements(bool /*reload*/) {}
  virtual void show_achievements() {}
  virtual void submit_event(const std::string& /*id*/, double /*count*/, const std::string& /*key*/) {}
  virtual void submit_leaderboard_score(const std::string& /*id*/, double /*score*/, const std::string& /*key*/) {}
  virtual void show_leaderboard(const std::string& /*id*/) {}
  virtual void show_snapshots_dialog(const std::string& /*title*/) {}
  virtual void save_snapshot(const std::string& /*name*/, const std::string& /*data*/,
                             const std::string& /*description*/, bool /*autosave*/) {}
  virtual void open_snapshot(const std::string& /*name*/, bool /*check*/, int /*callback*/, bool /*silent*/) {}
};

// Sends one result as "gameServicesEvent"; status and the optional fields go out as text,
// a number value stays a number.
void report(const std::string& action, std::optional<bool> status = std::nullopt,
            const std::optional<std::string>& real_name = std::nullopt, const Json& value = nullptr, int callback = 0);

// Runs `fn` once after `ms` unless `alive` has expired by then (a backend's start timer).
engine::TimerId start_later(double ms, std::weak_ptr<int> alive, std::function<void()> fn, const char* name);
// The current language's text of a key, or the key itself when the table lacks it.
std::string text_of(const char* key);

// Answers a kept caller's function directly, for a backend that cannot start the operation.
void answer_callback(int callback, bool ok);

class GameServices : public game::GameNetworks {
 public:
  GameServices();
  ~GameServices() override;
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // The backend choice, once: store services or services kept on the device on a Play Games
  // platform, iCloud's snapshots on "itunes", none elsewhere.
  void choose_backend();
  void set_backend(std::unique_ptr<Backend> b) { backend_ = std::move(b); }
  void set_icloud(std::unique_ptr<Backend> b) { icloud_ = std::move(b); }
  Backend* backend() const { return backend_.get(); }
  Backend* icloud() const { return icloud_.get(); }

  // Sign-in.
  void signin() override;
  void user_signin(std::function<void(bool ok)> done = nullptr) override;
  void signout() override;
  void user_signout() { signout(); }
  bool is_connected() override;
  bool is_initialized() const override { return initialized; }

  // Achievements, events, leaderboards.
  void increment_achievement(const std::string& key, double steps) override { increment_achievement(key, Json(steps)); }
  void increment_achievement(const std::string& key, const Json& steps, bool replay = false);
  void unlock_achievement(const std::string& key);
  void get_achievements();
  void set_local_achievement(const std::string& json_text);
  void show_achievements();
  void submit_event(const std::string& key, double count) override;
  void submit_score(const std::string& key, double score) override { submit_score_checked(key, score); }
  bool submit_score_checked(const std::string& key, double score);
  void show_leaderboard(const std::string& key) override;
  void show_leaderboards(const std::string& id = {});
  void flush_local_buffer();

  // The cloud snapshot and the owned-items record.
  void save_game(const std::string& name, const std::string& data, const std::string& description);
  void auto_save_game() override;
  void check_load_game(const std::string& name);
  void load_game(const std::string& name, std::function<void(bool loaded)> done, bool silent) override;
  void load_game_dialog();
  void sync_owned_items(bool merge_local) override;
  void show_cloud_warning() override;

  // The offline buffer as it stands (read from its file on the first result).
  const Json& buffer() const { return buffer_; }

  bool initialized = false;

 private:
  friend void answer_callback(int, bool);
  void on_event(Json& e);
  void on_save_load(const Json& e);
  void add_to_buffer(const std::string& section, const std::string& key, const std::string& action,
                     const Json& value);
  void read_buffer();
  void write_buffer();
  void complete(const std::string& key, const Json& record);
  // The achievement's record and its identifier on the running store, when both exist.
  const Json* achievement(const std::string& key, std::string* id) const;
  bool gpgs_platform() const;
  bool itunes() const;
  bool local_services() const;
  int keep(std::function<void(bool)> fn);
  std::function<void(bool)> take(const Json& e);

  std::unique_ptr<Backend> backend_, icloud_;
  Json buffer_ = Json::object();
  bool buffer_unread_ = true;
  std::map<int, std::function<void(bool)>> callbacks_;
  int next_callback_ = 1;
  engine::ListenerId listener_ = 0, save_load_listener_ = 0;
  bool cloud_flow_open_ = false;  // one manual save or load at a time
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Chooses the back end and answers the facade the start-up keeps in `gamenetworks`.
std::shared_ptr<GameServices> load();
// The running facade, when the build has one.
GameServices* facade();
// The remote progress fetch of the running facade (the restart scene calls it).
void get_achievements();

}  // namespace game::lib_gamenetworks
