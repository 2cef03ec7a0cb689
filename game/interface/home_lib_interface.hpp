#pragma once
// The HUD module: the one HUD object that outlives scenes, the room ring, the shop and editor
// flags the rooms read, and the small helpers the HUD's controls share. Every HUD press goes
// through the touch handler (which defers it to the next frame) into the router.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/core/lib_object.hpp"

namespace game::home_lib_interface {

using Json = nlohmann::json;
using engine::display::NodePtr;

class Interface : public lib_object::LibObject {
 public:
  Interface();
  int refreshes = 0;        // times the HUD refreshed its bars and counters
  int startup_dialogs = 0;  // times the start-up dialog was built
  // Destroys an open start-up dialog; with on true builds it again.
  virtual void show_startup_dialog(bool on) { startup_dialogs += on ? 1 : 0; }
  // Opens (on true) or closes the rate popup; the handler gets 1 (rate) or 2 (not now).
  // No popup is built yet: it opens nothing and never calls the handler.
  virtual void show_rate_dialog(bool /*on*/, std::function<void(int answer)> /*handler*/) {}

  // Enables or disables every HUD item; hides the shop buttons; shows or hides the whole HUD.
  bool enabled = true;
  bool shop_buttons_hidden = false;
  bool isVisible = true;
  bool wait_for_popup = false;  // a popup is about to appear: presses are dropped
  bool minigame_mode = false;   // a shop or dialog is open over a running mini-game
  // Enables or disables the HUD's buttons; while disabled an invisible full-screen rectangle
  // on top swallows every touch (keep_touch leaves the room touchable).
  virtual void enable(bool on, bool keep_touch = false);
  void block_touch(bool on);
  virtual void hide_shop_buttons() { shop_buttons_hidden = true; }

  // The release handler of every HUD button. False while the HUD is disabled; otherwise the
  // press is taken (true) and, unless a popup is being scheduled, runs on the next frame:
  // `button` (when given) bounces first as the target's `no_bounce` / `callback_bounce` say.
  bool button_handler(const Json& target, const NodePtr& button = nullptr);
  // The router: runs a press {name, which, scene_name, game_name, no_transition, ...} now.
  virtual bool _button_handler(const Json& target);

  // The mini-game check before a mini-game opens; until it is built every game goes at once.
  virtual void check_can_play_minigame(std::function<void()> go, bool /*force*/ = false, const std::string& /*mode*/ = "",
                                       std::shared_ptr<void> /*owner*/ = nullptr) {
    if (go) go();
  }
  // The grow-timer dialog; until it is built it is recorded and never paid, so on_paid never runs.
  virtual void show_grow_timer_dialog(const Json& params, std::function<void()> /*on_paid*/) {
    grow_timer_dialogs.push_back(params);
  }
  std::vector<Json> grow_timer_dialogs;
  // The watch-a-video dialog: `on` true opens it, false closes it, "set_error" switches the open
  // one to its error state. Until it is built each call is recorded {on, amount, video_name,
  // currency} and the callback kept (result "error", "give_reward" or "exit"); tests drive it.
  using VideoDialogCallback = std::function<void(const std::string& result, bool pressed)>;
  virtual void show_watch_video_dialog(const Json& on, VideoDialogCallback callback = nullptr, double amount = 0,
                                       const std::string& video_name = "", const std::string& currency = "") {
    watch_video_dialogs.push_back({{"on", on}, {"amount", amount}, {"video_name", video_name}, {"currency", currency}});
    if (callback) watch_video_callback = std::move(callback);
  }
  std::vector<Json> watch_video_dialogs;
  VideoDialogCallback watch_video_callback;

  void end_shop_mode();
  void end_edit_mode();
  void end_shop_menu();
  void end_minigame_shop();
  // Switches the layers for a place: "christmas_tree", "house", "spa", "hospital", "home_disco".
  void set_menu(const std::string& kind);
  // Builds the ten layers and the buttons on the landscape screen.
  void create();
  bool is_shown(const std::string& layer) const;
  void show_layer(const std::string& layer, bool on);
  bool shop_menu_open = false;

  // ---- friend visits (home_lib_interface_friends.cpp) ----
  // "button_friend": through the tiredness gate, counts the visit, turns friend mode on and
  // goes to a random room of the friend. True when the scene changes now; `to` is its place.
  bool start_friend_visit(const Json& target, int& to);
  // "button_close" while visiting: after 1500 ms ends the visit and goes to the transit scene.
  bool leave_friend_visit(const Json& target, int& to);
  // Lays the HUD out for a visit (the friend's title and the next-friend button) or for home.
  void check_visit_friend_mode();

 private:
  void show_layers(std::initializer_list<const char*> names, bool on);
  NodePtr add_button(const std::string& key, const std::string& layer, const std::string& image, double w, double h,
                     double x, double y, Json target);
  bool change_scene(const std::string& name, const std::string& effect, double time);
  void open_shop(Json target);
  bool close(const Json& target, int& to);
};
using HudObject = Interface;

// The module's state. Rooms read the flags; the router writes them.
struct Fields {
  bool shop_mode = false;       // a shop or the furniture edit mode is open over the scene
  bool edit_mode = false;       // furniture edit mode is on
  bool keep_edit_mode = false;  // edit mode carried into the next room
  int scene_direction = 1;      // +1 or -1: the direction of the last room change
  std::string current_scene;    // the place the HUD serves
  bool will_show_exit_shop_interstitial = false;
  bool cmp_initialized = false;
  bool gpgs_already_signing_in = false;
  std::string change_video_dialog_state;  // the open watch-video dialog's state; empty: none
};
Fields& fields();

// The HUD object while one exists; empty until the first room builds it.
std::shared_ptr<Interface>& main_interface();
// Whether a shop or the editor is open over the room (the same flag as fields().shop_mode).
bool& shop_mode();
// Makes the HUD when there is none (and applies the offline catch-up once); later calls
// enable it again and reopen a carried-over editor.
std::shared_ptr<Interface> new_interface(const Json& params = Json::object());
// Stops the needs tick and removes the HUD; safe without one.
void destroy_interface();
// The device back key. True when the HUD handled it; false without a HUD.
bool onBackButtonPressed(bool leave_to_scene = false);
// Enables or disables every HUD item when the HUD exists.
void enable_interface(bool on);

// The house rooms in arrow order (the land last, only while the land is enabled).
const std::vector<std::string>& scenes_def();
// Room scene name -> its place (from 1) in scenes_def.
const std::map<std::string, int>& scenes_num_def();
// Drops the ring built from the tuning table, so the next read builds it again.
void reset_scenes_def();

// ---- helpers shared by the HUD's controls ----

// An image of the definition's image, width and height with its anchors, position, rotation,
// alpha and scales; inserted into the parent when one is given.
NodePtr new_image(const Json& definition, engine::display::Group* parent = nullptr);
// Masks the object with the path's image (its "-hd" twin at scale 0.5 under the "-hd" suffix)
// and records the scale in the object's `original_scale`.
void set_image_mask(const NodePtr& object, const std::string& path, std::optional<double> mask_x = std::nullopt);
// "1200000" -> "1 200 000", "-1000" -> "-1 000"; up to three digits unchanged.
std::string group_digits(const std::string& digits);
// Scales the object down uniformly to the width when it is wider.
void fit_width(const NodePtr& object, double max_width);
// Scales the object down uniformly to fit the width and, when given, the height.
void fit_size(const NodePtr& object, double max_width, std::optional<double> max_height = std::nullopt);
// Whether the event's x and y lie in the object's content bounds, edges included; true when
// the object has no bounds or the event has no numeric x and y.
bool is_within_bounds(const NodePtr& object, const Json& event);
// Plays the button sound and bounces the object (0.9, 1.1, 1 over 80, 70 and 60 ms, a mirrored
// object stays mirrored), then calls back. Without an object nothing happens at all.
void bounce_button(const NodePtr& object, std::function<void()> callback = nullptr);

}  // namespace game::home_lib_interface
