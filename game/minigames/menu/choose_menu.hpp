#pragma once
// The mini-game menu ("minigame_choose_menu"): a scrolling grid of the games with their lock,
// new-game, video and rent badges, the doctor games below it, and a fixed top bar with the
// home, daily-challenge and game-service buttons. One locked game at a time is offered for
// rent by a rewarded video. The menu object is built anew on every visit; the scene is
// removed when it is left, so the next visit loads it again.
//
// "minigame_crosspromo_menu", the more-games screen, is a plain scene here: its home button
// and back key lead back to this menu while it was opened from it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/fwd.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/minigames_def.hpp"

namespace game::minigame_choose_menu {

using Json = nlohmann::json;
using engine::display::NodePtr;

// ---- the working list, the rent offer and the badges ----

// One entry of the menu: a copy of its definition with its definition index and the rent
// marks.
struct Entry {
  minigames_def::Game def;
  int array_index = 0;  // the definition index (from 1)
  bool rentable = false, rented = false;
};

// The offer refresh (only while the player's show_video switch is on): keeps or forgets the
// stored offer, ends rents other than the offered game's and the rents of games the pet has
// reached, and picks a new offer when there is none and no rent stayed.
void refresh_rent_offer(int pet_level);
// A random locked game that is not owned and not free, or nothing.
std::optional<int> pick_rentable_minigame(int pet_level);
// The offered game's definition index (rentable_items.minigames), or nothing.
std::optional<int> offered_minigame();
// Whether entry i has a live rent.
bool is_rented(int def_index);
// The definitions copied, marked and sorted by sort_index (refreshing the offer first).
std::vector<Entry> working_list(int pet_level);

enum class Badge { none, locked, new_game, video, rent_clock };
struct ButtonState {
  Badge badge = Badge::none;
  bool is_locked = false;
  std::string coming_name;  // a placeholder's scene name
};
ButtonState button_state(const Entry& e, int pet_level, bool show_video);
// The image of a badge ("images/interface/<name>.png"); empty for none and the rent clock.
std::string badge_image(Badge b);

// ---- the hen's wake-up rule (device seconds) ----
// Seconds until the hen wakes; 0 or less: she is awake.
double hen_time_left(double now);
// Whether a video may wake her now (before asking whether a video is ready).
bool hen_video_allowed(double now);
// The grow-timer dialog's parameters for the sleeping hen.
Json hen_dialog_params(double now, bool can_pay_with_video);

// ---- the grid's layout ----
struct Layout {
  double center_x = 240;
  std::optional<double> more_games_left;  // the more-games button's left edge, when shown
};
// The x of column c (from 1): the columns a row holds stand about the view's middle.
double column_x(const Layout& l, int c);
// How far below the screen's top the grid's first row starts on a screen h units high: every
// row that fits shows whole, with its name, which reaches `name_below` under its icon's centre.
double grid_top(double h, double name_below = 41);
int column_limit(const Layout& l);

// ---- the menu object ----
class MenuScene;

class MenuButton : public lib_object::LibObject {
 public:
  std::string scene_name;
  int def_index = 0;
  int sort_index = 0;  // the grid position (from 1)
  bool isLocked = false, rentable = false, rented = false;
  std::string coming_name;
  // Doctor games.
  std::optional<int> ordination_index;
  std::string ordination_name, desease_name;
  int potion_index = 0;
  NodePtr badge;
};
using ButtonPtr = std::shared_ptr<MenuButton>;

class Menu : public lib_object::LibObject {
 public:
  explicit Menu(MenuScene* scene);
  int pet_level = 1;
  bool go_to_minigame = false;
  std::uint64_t interface_video_callback = 0;  // the HUD answer this menu last installed
  std::shared_ptr<engine::widgets::ScrollView> scroll;
  std::vector<Entry> list;
  std::vector<ButtonPtr> buttons;  // the grid's, then the doctors'
  Layout layout;
  double scroll_height = 0;

  // Makes the menu and lays it out on the screen as it is now; its music starts unless told
  // otherwise. It follows the window's later shapes by itself.
  void build(bool start_music = true);
  // Places what the menu holds for the view as it is now, the scroll kept at its place.
  void lay_out();
  void destroy() override;

  // What the sections use.
  void goto_minigame(const std::string& scene);
  // Plays a rewarded video through the HUD; the reward runs on a successful end only. False
  // (with the video-not-available notice) when no video can be shown.
  bool play_video(const std::string& placement, std::function<void()> reward, std::function<void()> on_notice_closed = nullptr);
  void video_not_available(std::function<void()> on_closed = nullptr);

  // The grid's and the doctors' taps, once the touch lock is taken.
  void tap(const ButtonPtr& b);
  void unlock_minigame(const Json& locked_item);
  // The rent of the button's game, granted when it is the offered game.
  void rent_callback(const ButtonPtr& b);
  void hen_tap(const ButtonPtr& b);
  void doctor_tap(const ButtonPtr& b);
  // The potion dialog's choice, by the pressed button's currency.
  void choose_potion(const ButtonPtr& b, const Json& target);
  void give_disease(const ButtonPtr& b, const Json& potion);
  void setup_clock_timer(const ButtonPtr& b);

  void check_gamenetwork();
  ButtonPtr button_of(const std::string& name) const;

 private:
  MenuScene* scene_;
  std::uint64_t achievements_listener_ = 0, app_listener_ = 0;
  std::size_t grid_buttons_ = 0;  // the first of `buttons` are the grid's
  double grid_row_y_ = 0;         // the grid's last row, where the doctors' section starts
  double top_margin_ = 0;         // from the content's top to the first row's top
  void build_grid();
  void place_grid();
  void build_hospital();
  void place_hospital();
  void build_top_bar();
  void place_top_bar();
  ButtonPtr add_button(const Entry& e, const std::string& label);
  void top_tap(const std::string& which, const NodePtr& button);
};

class MenuScene : public GameScene {
 public:
  MenuScene();
  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void back_key();
  void signin_cancelled();

  bool is_loaded = false;
  bool touch_lock = false;  // one button action at a time
  std::shared_ptr<Menu> menu;

 private:
  void make_menu(bool start_music);
};

// The back key's first duty on the menu screens: closes the HUD's open popup (running its
// close hook), else the open overlay through the HUD's close button. True when it closed one.
bool close_hud_layer();

// Leaves for the saved room ("home_livingroom" when none is saved), without a transition.
void goto_saved_room();

void register_scenes(engine::scene::SceneManager& composer);

}  // namespace game::minigame_choose_menu
