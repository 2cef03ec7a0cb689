#pragma once
// The running game's globals, in one record reached through one accessor. Tests make a
// fresh record for each test; nothing else in the game is a mutable global.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/fwd.hpp"
#include "game/fwd.hpp"
#include "game/core/lib_object_position.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/utils.hpp"

namespace game {

using Json = nlohmann::json;

// What the device tells about itself: its language preferences, its safe-area insets and
// its system. Filled by the start-up from the desktop environment; tests set it directly.
struct DeviceInfo {
  std::string ui_language;        // interface language, e.g. "en"
  std::string locale_language;    // the locale's language, e.g. "de"; empty when unknown
  std::string locale_identifier;  // the full locale, e.g. "pt_BR"
  std::string locale_country;     // e.g. "BR"
  // Unusable screen edges in content units.
  double inset_top = 0, inset_left = 0, inset_bottom = 0, inset_right = 0;
  bool android = false;
  int api_level = 0;
  bool simulator = false;
};

// The ad facade as the core sees it. The advertising code derives the real facade from it;
// while it is absent (age gate pending, a child player) there are no ads and no banner.
class AdFacade {
 public:
  virtual ~AdFacade() = default;
  virtual bool is_banner_shown() const = 0;
  // Shows the loaded interstitial of a placement; force skips pacing and caps.
  virtual bool show_interstitial(const std::string& /*hook*/, bool /*force*/) { return false; }
  // Takes the value as the least time between interstitials when it is a number above 0.
  virtual void set_min_time_between_ads(const Json& /*value*/) {}
  // Rewarded videos: whether one of the placement can be shown now (it may start a load),
  // the same without starting a load, and showing it; its end arrives on the bus as
  // `rewarded_video_event` {action "playback_ended", success}.
  virtual bool is_video_ready(const std::string& /*placement*/) { return false; }
  virtual bool check_is_video_ready(const std::string& /*placement*/) { return false; }
  virtual void show_video(const std::string& /*placement*/) {}
  // Why no video of the placement can be shown ("no_fill", "day_cap_reached", ...).
  virtual std::string video_not_ready_reason(const std::string& /*placement*/) { return "no_fill"; }
  // Whether show_interstitial would show one for the hook now (nothing is shown).
  virtual bool check_will_show_interstitial(const std::string& /*hook*/) { return false; }

  // The banner. show_banner asks for one (next: from the next network on; keep_state:
  // leave keep_banner_hidden as it is, else clear it) and answers false when it refuses.
  // hide_banner hides it (destroy: the networks remove their banners) and, unless
  // keep_state, sets keep_banner_hidden, which refuses every show made with keep_state.
  virtual std::optional<bool> show_banner(bool /*next*/ = false, bool keep_state = false) {
    if (!keep_state) keep_banner_hidden = false;
    return false;
  }
  virtual void hide_banner(bool /*destroy*/ = false, bool keep_state = false) {
    if (!keep_state) keep_banner_hidden = true;
  }
  bool keep_banner_hidden = false;
  // The band of the screen a banner on screen covers, in content units, or none while no
  // banner is on screen.
  struct BannerStrip {
    double top = 0, bottom = 0;
    bool at_bottom = false;  // the banner stands at the screen's lower edge
  };
  virtual std::optional<BannerStrip> banner_strip() const { return std::nullopt; }

  // Ends what the facade has under way (timers, requests, views, networks) while the game's
  // globals still stand; the game calls it once, at its end.
  virtual void shut_down() {}

  // Added by the start-up when it loads the facade; absent on a facade loaded elsewhere.
  std::function<void()> show_exit_shop_ad;
  // The exit-shop cycle's turns left and the promoted games not shown yet.
  Json int_cnt, cpr_cnt, crosspromo_skus;
};

// The game-services facade as the rest of the game sees it.
class GameNetworks {
 public:
  virtual ~GameNetworks() = default;
  virtual void increment_achievement(const std::string& name, double amount) = 0;
  virtual void submit_event(const std::string& name, double value) = 0;
  virtual void sync_owned_items(bool merge_local) = 0;
  // A silent sign-in.
  virtual void signin() {}
  // Leaderboards and the interactive sign-in the mini-game frame offers.
  virtual bool is_initialized() const { return false; }
  virtual void submit_score(const std::string& /*leaderboard*/, double /*score*/) {}
  virtual void show_leaderboard(const std::string& /*leaderboard*/) {}
  virtual void signout() {}
  // A sign-in the player asked for; completes with whether it succeeded.
  virtual void user_signin(std::function<void(bool ok)> done = nullptr) {
    if (done) done(false);
  }
  virtual bool is_connected() { return false; }
  // Offers the cloud save of that name; completes with true when the player loaded it.
  virtual void load_game(const std::string& snapshot, std::function<void(bool loaded)> done, bool silent) {
    (void)snapshot, (void)silent;
    if (done) done(false);
  }
  // The cloud warning of the iOS builds.
  virtual void show_cloud_warning() {}
  // Saves the game to the cloud without asking (never over a higher level).
  virtual void auto_save_game() {}
};

// The open full-screen views that handle the keys themselves. Reads as true while any is
// open. `hold()` takes one hold and `release()` gives it back (never below none); assigning
// true or false does the same, for views that open and close once each.
class KeyBlock {
 public:
  void hold() { ++depth_; }
  void release() {
    if (depth_ > 0) --depth_;
  }
  int depth() const { return depth_; }
  explicit operator bool() const { return depth_ > 0; }
  KeyBlock& operator=(bool on) {
    on ? hold() : release();
    return *this;
  }

 private:
  int depth_ = 0;
};

struct Globals {
  engine::Runtime* rt = nullptr;

  // Folders: the writable documents folder and the read-only resource folder (assets/).
  std::filesystem::path documents_dir;
  std::filesystem::path resource_dir;
  DeviceInfo device;
  std::shared_ptr<engine::display::Group> stage;  // the display tree's root, when there is one

  Json zerilo_settings = Json::object();  // the configuration table
  double frame_time = 1000.0 / 60 - 1;    // one frame in ms, less one
  Utils utils;                            // the utility table's state and slots
  Json session = Json::object();          // the session record
  Json curr_lang = Json::object();        // the current language's text table

  std::shared_ptr<AdFacade> lib_ads;  // absent until the ad facade is loaded
  std::shared_ptr<GameNetworks> gamenetworks;  // absent on builds without game services

  // The platform facilities of the running game (absent in tests that do not need them).
  engine::scene::SceneManager* composer = nullptr;
  engine::tween::Tweens* tweens = nullptr;
  engine::native::NativeServices* native = nullptr;
  std::shared_ptr<engine::native::Alerts> native_alerts;  // made when there are no native services
  std::shared_ptr<sounds::State> sounds;  // the sound and music player, once loaded

  // The more-games screen was opened from the mini-game menu: it leads back there.
  bool crosspromo_from_minigame = false;
  // The plaster or leg cast the main pet wears after a treatment (a skin name; empty: none).
  std::string cured_skin;
  // The wardrobe item a wish bubble opens the clothes shop on (category and 1-based index).
  std::string active_wardrobe;
  int active_wardrobe_index = 0;

  // Image variant chosen at the start of the game (see utils::getSuffix).
  std::string suffix;
  double sizeMultiply = 1;
  double scale = 1;

  // The default scene transition.
  std::string effect_next = "crossFade";
  double effect_time = 100;

  // Key routing flags: a full-screen view handles the keys itself / every key is swallowed.
  // KEY_EVENT_BLOCKED counts the open full-screen views that take the keys: each view adds
  // one hold when it opens and drops it when it closes, so a view closing over another one
  // leaves the keys with the view below.
  KeyBlock KEY_EVENT_BLOCKED;
  bool KEY_EVENT_BLOCKED_HANDELED = false;
  // Set when a HUD press opened the rate dialog: holds back the first notification request.
  bool notifications_init_blocked = false;

  // State of the screen setup's modules.
  lib_overlay::OverlayState overlay;
  lib_object_position::ObjectPositionState object_position;
  lib_system_ui::SystemUiState system_ui;

  // A module's own state (its fields), made on first use and dropped with the record. Each
  // kind of state has a number of its own, its place in the list: some are asked for every
  // frame, and an index costs less than hashing the type's name.
  template <class T>
  T& module() {
    const std::size_t id = module_id<T>();
    if (id < modules_.size() && modules_[id]) return *static_cast<T*>(modules_[id].get());
    // Made before its place is taken: a state that asks for others while it is made may
    // lengthen the list.
    auto made = std::make_shared<T>();
    if (id >= modules_.size()) modules_.resize(id + 1);
    modules_[id] = made;
    return *made;
  }
  template <class T>
  void reset_module() {
    const std::size_t id = module_id<T>();
    if (id < modules_.size()) modules_[id].reset();
  }

 private:
  static std::size_t next_module_id();
  template <class T>
  static std::size_t module_id() {
    static const std::size_t id = next_module_id();
    return id;
  }
  std::vector<std::shared_ptr<void>> modules_;
};

// The current record. Set by the start-up (or a test) with set_globals.
Globals& globals();
void set_globals(Globals* g);

// The current record's runtime: its clock, stage, scenes, sounds and timers.
engine::Runtime& rt();
// A whole number from a to b, both included, from the runtime's one random source.
long long rnd(long long a, long long b);

}  // namespace game
