/*
 * Builds and runs the scrolling menu of mini-games and doctor games. working_list joins the
 * definitions with the stored rent offer and running rents, and button_state turns each entry into
 * a lock and a badge. Menu::build makes the nodes once, grid first and hospital second, and
 * lay_out places them, then again whenever the window changes shape. A tap bounces its button and
 * then goes through tap or top_tap to a dialog, a video, the HUD or another scene. The scene's
 * touch_lock is shared by the grid and the top bar, so one tap is handled at a time.
 */
#include "game/minigames/menu/choose_menu.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/minigames/hen/hen.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_daily_challenge_def.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_choose_menu {

namespace {

namespace hli = home_lib_interface;
using engine::display::Image;
using engine::display::Text;

constexpr const char* kScene = "minigame_choose_menu";
constexpr const char* kCrosspromo = "minigame_crosspromo_menu";
constexpr const char* kMenuDir = "images/minigames/minigame_choose_menu/";
// With 55-unit icons a 76-unit column leaves 21 units between neighbours, and names may use 72 of
// the 76.
constexpr double kColumnPitch = 76, kRowPitch = 85, kDoctorPitch = 88;
constexpr double kIcon = 55;
constexpr double kBarHeight = 46;   // the top bar's strip
constexpr double kLabelBelow = 41;  // from an icon's centre to the bottom of a one-line name
constexpr double kLabelWidth = kColumnPitch - 4;  // a name's widest, so names never touch


void log(const std::string& line) { utils::debug_print("MINIGAME_CHOOSE_MENU", line); }

bool show_video_on() { return utils::is_true(globals().session, "show_video"); }

// Returns a reference into the shared scratch state, so a write here is seen by later readers.
// Anything there that is not an object is replaced by an empty one first. The game on offer sits
// under "minigames" as an index counted from 1.
Json& rentable_items() {
  Json& scratch = lib_stats::state().scratch;
  if (!scratch["rentable_items"].is_object()) scratch["rentable_items"] = Json::object();
  return scratch["rentable_items"];
}

// A missing level reads as 0 here, which keeps such a game out of the rent offers. button_state
// reads the same missing level the other way, as locked.
int locked_level(const minigames_def::Game& d) { return d.locked.value_or(0); }

// A game's name in the player's language, from its named list (the English name when the
// definition has none).
std::string game_name(const minigames_def::Game& d) {
  // Indices into the name list count from 1, so 0 or less means there is no entry and the plain
  // name serves.
  if (d.name_array.empty() || d.name_index < 1) return d.name;
  return languages::get_text(d.name_array, d.name_index);
}

std::string font() { return utils::text_field(globals().curr_lang, "font_name"); }

std::shared_ptr<Text> label(const std::string& text, double size, engine::display::Color color) {
  auto t = std::make_shared<Text>(text, font(), size);
  t->color = color;
  t->align = engine::display::TextAlign::center;
  return t;
}

std::shared_ptr<Image> image(const std::string& file, double w, double h) {
  return std::make_shared<Image>(file, w, h);
}

// The bounce of every menu button: 80, 100 and 80 ms to 0.9, 1.05 and 1.
void bounce(const NodePtr& n, std::vector<double> times, std::vector<double> scales, std::function<void()> then) {
  ui_effects::BounceParams p;
  p.times = std::move(times);
  p.scales = std::move(scales);
  p.callback = std::move(then);
  ui_effects::bounce(n, p);
}

std::shared_ptr<hli::Interface> hud() { return hli::main_interface(); }

// A touch listener that answers false once its owner is destroyed.
template <class F>
engine::display::Node::TouchListener alive(lib_object::LibObject& owner, F fn) {
  // The listener is stored on a node below its owner, so a strong pointer would make a cycle that
  // keeps both alive. The locked pointer also holds the owner for the length of the call, which
  // matters because fn usually captures a bare `this`.
  std::weak_ptr<engine::display::Node> w = owner.weak_from_this();
  return [w, fn = std::move(fn)](const engine::TouchEvent& e) {
    auto o = std::static_pointer_cast<lib_object::LibObject>(w.lock());
    return o && !o->destroyed() && fn(e);
  };
}

// A badge on the button's top right corner, named by its image.
void put_badge(MenuButton& b, const std::string& img, double w, double h) {
  // The badge is a child of the button and so moves and bounces with it. The extra pointer in
  // b.badge is what unlock_minigame hides and rent_callback removes.
  auto badge = image("images/interface/" + img + ".png", w, h);
  badge->name = img;
  badge->x = kIcon / 2 - 6;
  badge->y = -kIcon / 2 + 6;
  b.insert(badge);
  b.badge = badge;
}

bool scene_exists(const std::string& name) { return globals().composer && globals().composer->has_scene(name); }

}  // namespace

// ---- the working list and the rent offer ----

std::optional<int> offered_minigame() {
  // Answers the definition's index counted from 1, or nothing when no offer is noted or the noted
  // value is not an integer.
  const Json& r = rentable_items();
  auto it = r.find("minigames");
  if (it == r.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int>();
}

// The pair "minigames", "rent" and the definition index identify a rent; saving, ending and
// reading one back use the same three, so they have to change together.
bool is_rented(int def_index) {
  return lib_stats::is_item_rented("minigames", "rent", def_index, "minigame_rent_duration");
}

// Draws among games the player does not own, that have a price other than 0 and whose level is
// still above the pet's. Doctors and rows without a scene are passed over. Answers nothing when no
// game qualifies.
std::optional<int> pick_rentable_minigame(int pet_level) {
  std::vector<int> candidates;
  const auto& defs = minigames_def::games();
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const auto& d = defs[i];
    if (d.kind != minigames_def::Kind::game || d.scene_name.empty()) continue;
    if (lib_stats::is_minigame_owned(d.scene_name) || d.price == 0 || locked_level(d) <= pet_level) continue;
    // Stored counting from 1, the form minigames_def::at and the rent records use.
    candidates.push_back(int(i + 1));
  }
  if (candidates.empty()) return std::nullopt;
  // The draw counts from 1 to the number of candidates, hence the 1 taken off to index the vector.
  // The empty check above has to come first, or the range would be 1 to 0.
  return candidates[std::size_t(globals().rt->random()(1, int(candidates.size())) - 1)];
}

// Works in three steps: checks the stored offer against the pet's level, ends rents that no longer
// hold, and draws a new offer when neither an offer nor a rent is left. The scratch copy under
// "minigames" is kept in step, since that is what offered_minigame reads.
void refresh_rent_offer(int level) {
  Json& items = rentable_items();
  Json offer = lib_stats::get_rentable_minigame();
  if (!offer.is_object()) offer = Json();  // a record of a wrong form counts as none
  std::optional<int> offered;
  if (offer.is_object()) {
    if (auto it = offer.find("id"); it != offer.end() && it->is_number_integer()) {
      const int id = it->get<int>();
      // An offer lapses when its index has no definition, is not a game, is already owned, or when
      // the pet has reached its level: a game locked at 8 is dropped at level 8.
      const auto* d = minigames_def::at(id);
      if (!d || d->kind != minigames_def::Kind::game || lib_stats::is_minigame_owned(d->scene_name) ||
          locked_level(*d) <= level) {
        // Emptying the local copy makes the test near the end see no offer, so a replacement is
        // drawn in this same call.
        offer = Json();
        items.erase("minigames");
      } else {
        offered = id;
        items["minigames"] = id;
      }
    }
  }
  bool rent_stayed = false;
  const int n = int(minigames_def::games().size());
  for (int i = 1; i <= n; ++i) {
    if (!is_rented(i)) continue;
    // A rent survives while no other game is on offer and the level is still too low. With game 5
    // on offer, a rent on 5 stays and one on 7 is ended.
    const bool stays = (!offered || *offered == i) && level < locked_level(*minigames_def::at(i));
    if (stays) rent_stayed = true;
    else lib_stats::end_rent_on_item("minigames", "rent", i);
  }
  // A running rent blocks a new draw just as a stored offer does.
  if (rent_stayed || offer.is_object()) return;
  // An offer without a game (nothing qualified) is stored too: it holds until it runs out.
  const auto pick = pick_rentable_minigame(level);
  if (pick) items["minigames"] = *pick;
  else items.erase("minigames");
  lib_stats::set_rentable_minigame(pick);
}

// Answers the entries in display order, each carrying its definition index and its rent flags. The
// stored offer is refreshed first, and that happens only while videos are on.
std::vector<Entry> working_list(int level) {
  rentable_items();
  if (show_video_on()) refresh_rent_offer(level);
  const auto offer = offered_minigame();
  std::vector<Entry> out;
  const auto& defs = minigames_def::games();
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].scene_name.empty()) continue;  // a row that did not read
    Entry e;
    e.def = defs[i];
    // Taken before the sort, because offers and rents refer to the place in the definitions and
    // not to the place on screen.
    e.array_index = int(i + 1);
    if (show_video_on() && offer && *offer == e.array_index) e.rentable = true;
    // The level is tested here as well because refresh_rent_offer, which would end an outgrown
    // rent, does not run while videos are off.
    if (e.def.kind == minigames_def::Kind::game && is_rented(e.array_index) && level < locked_level(e.def)) e.rented = true;
    out.push_back(std::move(e));
  }
  // A stable sort keeps entries with an equal sort_index in the order of the definitions.
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.def.sort_index < b.def.sort_index; });
  return out;
}

// The first case that fits wins, so the order of the tests is the rule. For an unowned game locked
// at 5 with no rent or offer, level 4 gives the lock, level 5 the "new" badge and level 6 a plain
// open button.
ButtonState button_state(const Entry& e, int level, bool show_video) {
  ButtonState s;
  const auto& d = e.def;
  // Level -1 marks a game that is still to come. It has to be tested before the comparison below,
  // where -1 < level would open it.
  if (d.locked && *d.locked == -1) {
    s.is_locked = true;
    s.coming_name = d.scene_name;
    return s;
  }
  if (lib_stats::is_minigame_owned(d.scene_name) || (d.locked && *d.locked < level)) return s;
  // Tested ahead of the offer, so a game both rented and still on offer shows its clock and can be
  // played.
  if (e.rented) {
    s.badge = Badge::rent_clock;
    return s;
  }
  if (e.rentable && show_video) {
    s.badge = Badge::video;
    s.is_locked = true;
    return s;
  }
  if (!d.locked || *d.locked > level) {
    s.badge = Badge::locked;
    s.is_locked = true;
    return s;
  }
  s.badge = Badge::new_game;
  return s;
}

// An empty answer means no badge picture. That includes the rent clock, which setup_clock_timer
// draws as a live node instead.
std::string badge_image(Badge b) {
  switch (b) {
    case Badge::locked: return "ui_icon_locked";
    case Badge::new_game: return "ui_icon_new";
    case Badge::video: return "video_icon";
    default: return "";
  }
}

// ---- the hen ----

double hen_time_left(double now) { return minigame_hen::rest_left(now); }

// Decides whether the hen's rest may be cut short with a video. hen_tap asks separately whether a
// video is ready.
bool hen_video_allowed(double now) {
  const Json& settings = globals().zerilo_settings;
  if (!constants::flag("rv_hen_enabled", true)) return false;
  if (!settings::flag(settings, "showAds") && !settings::flag(settings, "force_show_rewarded")) return false;
  if (!show_video_on()) return false;
  // The price shrinks with the rest that is left, and the video is offered once that reduced price
  // is within the limit. With a timeout of 43200, a price of 4 and a limit of 1, this holds from
  // 10800 left downwards: 0.25 x 4 = 1. A timeout of 0 counts as no share left, which avoids the
  // division.
  const double timeout = constants::num("milking_timeout", 43200);
  const double share = timeout == 0 ? 0 : std::max(0.0, hen_time_left(now)) / timeout;
  const auto* hen = minigames_def::at(minigames_def::kHenIndex);
  const double price = hen && hen->speedup_price ? *hen->speedup_price : 1;
  return share * price <= constants::num("rv_hen_diamonds_max_discount", 1);
}

// When no start of the rest is stored as a number, `now` stands in, so the dialog receives a
// number either way.
Json hen_dialog_params(double now, bool can_pay_with_video) {
  const Json* last = lib_stats::get_game_data("cow_sleep", true);
  return {{"dialog_type", "milk"},
          {"item_index", minigames_def::kHenIndex},
          {"start_time", last && last->is_number() ? *last : Json(now)},
          {"time_difference", constants::num("milking_timeout", 43200)},
          {"can_pay_with_video", can_pay_with_video}};
}

// ---- layout ----

// How far below the screen's top the first row's icons start (90 units at most, 56 at
// least): as far down as lets every row that fits on a screen of height h show with its
// name, so the bottom edge never cuts a name off under a whole icon. `name_below` runs from an
// icon's centre to the bottom of the lowest name (a name of two lines reaches further).
double grid_top(double h, double name_below) {
  // For h = 320 and a name reaching 41 below the centre, first_bottom is 68.5; 191.5 / 85 gives 2
  // further rows, so 3 in all, and the start is 320 - 4 - 68.5 - 170 = 77.5. Taller screens can
  // push the value past 90, where it is held.
  const double most = 90, least = 56, margin = 4;
  const double first_bottom = kIcon / 2 + name_below;  // from a row's top to its name's bottom
  const int rows = std::max(1, int(std::floor((h - margin - least - first_bottom) / kRowPitch)) + 1);
  return std::clamp(h - margin - first_bottom - kRowPitch * (rows - 1), least, most);
}

// The columns a row holds: six, or while the more-games button shows, as many as stand about
// the view's middle with the last one's cell ending short of the button (five on the widest
// view, four on one 480 units wide), so that no name passes under the button.
int column_limit(const Layout& l) {
  // n columns reach n x 38 to each side of the middle. With the middle at 240 and the button's
  // edge at 414, 174 / 38 = 4.58 gives 4 columns. Rounding up and taking 1 off makes an exact fit
  // count as too wide: a distance of 190 gives 4, not 5.
  if (!l.more_games_left) return 6;
  const double half = kColumnPitch / 2;
  return std::clamp(int(std::ceil((*l.more_games_left - l.center_x) / half)) - 1, 1, 6);
}

// The columns a row holds stand about the view's middle, however many they are.
double column_x(const Layout& l, int c) { return l.center_x + kColumnPitch * (c - (column_limit(l) + 1) / 2.0); }

// ---- the menu object ----

Menu::Menu(MenuScene* scene) : scene_(scene) { name = "menu"; }

// Names are those add_button gives: the scene name for a game, "doctor_" and the disease for a
// doctor. Answers null when none matches.
ButtonPtr Menu::button_of(const std::string& n) const {
  for (const auto& b : buttons)
    if (b->name == n) return b;
  return nullptr;
}

// Makes the button with its icon, name and touch handling, but leaves it out of the scroll view
// and of `buttons`. The caller sets its lock state and sort_index and then adds it.
ButtonPtr Menu::add_button(const Entry& e, const std::string& text) {
  auto b = std::make_shared<MenuButton>();
  b->scene_name = e.def.scene_name;
  b->def_index = e.array_index;
  b->name = e.def.kind == minigames_def::Kind::doctor ? "doctor_" + e.def.desease_name : e.def.scene_name;
  auto icon = image(kMenuDir + e.def.img + ".png", kIcon, kIcon);
  icon->name = "icon";
  b->insert(icon);
  b->items["icon"] = icon;
  auto t = label(text, 10, {0.2f, 0.125f, 0.094f, 1});
  t->name = "label";
  // The name hangs from just under the icon and keeps within its column: a long name takes
  // two smaller lines, and shrinks when it is still too wide.
  t->anchor_y = 0;
  t->y = kIcon / 2 + 1;
  // Only a name with a space can wrap; a long single word stays on one line and is left to
  // fit_width to shrink.
  if (t->width() > kLabelWidth && text.find(' ') != std::string::npos) {
    t->font_size = 9;
    t->wrap_width = kLabelWidth;
  }
  hli::fit_width(t, kLabelWidth);
  b->insert(t);
  b->items["label"] = t;
  // The listener lives on the button itself, so holding the button strongly in it would keep it
  // from being freed.
  std::weak_ptr<MenuButton> wb = b;
  b->add_touch_listener(alive(*this, [this, wb](const engine::TouchEvent& ev) {
    auto self = wb.lock();
    if (!self) return false;
    if (ev.phase == engine::TouchPhase::began) {
      // Taking the focus sends the rest of this touch to the button even when the finger leaves
      // it, which is why the release below checks the bounds.
      self->set_focus(ev.id);
      return true;
    }
    if (ev.phase == engine::TouchPhase::moved) return false;  // the scroll view's hand-off may take it
    if (ev.phase != engine::TouchPhase::ended) return true;
    // The focus is given back before the lock and bounds are tested, so a release that is ignored
    // does not leave the touch tied to this button.
    self->release_focus(ev.id);
    if (scene_->touch_lock || !hli::is_within_bounds(self, {{"x", ev.x}, {"y", ev.y}})) return true;
    // Taken before the bounce starts, because tap runs at its end, after 80 + 100 + 80 = 260 ms,
    // and a second button could be pressed in between.
    scene_->touch_lock = true;
    sounds::play_sound("button_sound");
    bounce(self, {80, 100, 80}, {0.9, 1.05, 1}, guard([this, self] {
      tap(self);
      // Freed as soon as tap returns, even when tap has merely opened a dialog.
      scene_->touch_lock = false;
    }));
    return true;
  }));
  // A vertical drag of more than 20 units scrolls the grid instead.
  if (scroll) scroll->hand_off(b, 20, engine::widgets::Axis::vertical);
  return b;
}

// The order counts: pet_level is read by the list, the scroll view must exist before add_button
// hands drags to it, the list must be filled before the grid and the hospital, and lay_out needs
// all the nodes.
void Menu::build(bool start_music) {
  pet_level = int(lib_stats::stat("level", true));
  auto back = add_layer("back");
  back->name = "back";
  auto front = add_layer("interface");
  front->name = "interface";

  auto bg = image(std::string(kMenuDir) + "ui_menu_bg_up.png", lib_dimensions::W(), lib_dimensions::H());
  bg->name = "ui_menu_bg_up";
  back->insert(bg);
  items["bg"] = bg;

  engine::widgets::ScrollViewOptions so;
  so.id = "menu_scroll";
  so.horizontal_scroll_disabled = true;
  so.is_bounce_enabled = false;
  so.hide_background = true;
  // Belongs together with the 36 that place_hospital adds under the lowest name; change both or
  // the last name is cut off or floats too high.
  so.bottom_padding = -36;
  scroll = engine::widgets::ScrollView::make(engine::widgets::Context(*globals().rt, lib_object::tweens()), so);
  scroll->name = "menu_scroll";
  back->insert(scroll);
  items["scroll"] = scroll;

  // The more-games button, while ads are on and cross-promotion is not hidden.
  const Json& cfg = globals().zerilo_settings;
  if (settings::flag(cfg, "showAds") && !settings::flag(cfg, "hide_crosspromo")) {
    auto more = image(std::string(kMenuDir) + "more_zerilo_2.png", 60, 60);
    more->name = "crosspromo_button";
    front->insert(more);
    items["crosspromo_button"] = more;
    std::weak_ptr<Node> wm = more;
    more->add_touch_listener(alive(*this, [this, wm](const engine::TouchEvent& ev) {
      if (ev.phase == engine::TouchPhase::ended)
        if (auto m = wm.lock()) top_tap("crosspromo_button", m);
      return true;
    }));
  }
  list = working_list(pet_level);
  build_grid();
  build_hospital();
  build_top_bar();
  lay_out();
  // A window given another shape moves what is here to the new view; nothing is made again,
  // so a drag, an open dialog's answer and a running bounce go on.
  std::weak_ptr<Menu> self = std::static_pointer_cast<Menu>(shared_from_this());
  window_edges::follow(shared_from_this(), [self] {
    if (auto m = self.lock(); m && !m->destroyed()) m->lay_out();
  });
  if (start_music) sounds::bgMusic(std::string("mng_menu_bg"));
}

// Can run any number of times after build, since it sets positions and sizes and makes nothing.
// Each step feeds the next: the more-games button sets the column limit, the names set
// top_margin_, place_grid leaves grid_row_y_ for place_hospital, and that sets scroll_height for
// the scroll view.
void Menu::lay_out() {
  const double w = lib_dimensions::W(), h = lib_dimensions::H();
  const double left = lib_dimensions::min_x(), top = lib_dimensions::min_y();
  // Beside the ad band in a window narrower than 16:9 the view ends above the screen's lower
  // edge: the grid and the more-games button keep to the part that shows.
  const double bottom = std::min(lib_dimensions::max_y(), lib_overlay::visible_area().bottom);
  const double shown_h = bottom - top;
  layout.center_x = lib_dimensions::center_x();

  auto& bg = items.at("bg");
  bg->set_width(w);
  bg->set_height(h);
  bg->x = lib_dimensions::center_x();
  bg->y = lib_dimensions::center_y();

  if (auto it = items.find("crosspromo_button"); it != items.end()) {
    auto& more = it->second;
    more->x = lib_dimensions::max_x() - 36;
    more->y = bottom - 36;
    // Half of the 60-unit picture off its centre gives the left edge: on a view ending at 480 that
    // is 480 - 36 - 30 = 414.
    layout.more_games_left = more->x - 30;
  }
  // Scroll coordinates: the content's x runs from the view's left edge.
  layout.center_x -= left;
  // The grid scrolls under the top bar's strip and is cut at its lower edge, so no tile
  // shows through the bar; the first row stands where the rows the screen holds show whole.
  // That margin is laid inside the content, so that a scroll (or a drag) under way keeps its
  // place when the margin changes.
  double name_below = kLabelBelow;
  // Measures the grid's names only, which are the first grid_buttons_ entries. A name is anchored
  // at its top, so its y plus its scaled height is its bottom edge, with any shrinking by
  // fit_width counted in.
  for (std::size_t k = 0; k < grid_buttons_; ++k)
    if (auto it = buttons[k]->items.find("label"); it != buttons[k]->items.end() && it->second)
      name_below = std::max(name_below, it->second->y + it->second->height() * std::abs(it->second->y_scale));
  // grid_top counts from the screen's top while the content starts under the bar, so the bar's 46
  // comes off: 77.5 becomes 31.5.
  top_margin_ = grid_top(shown_h, name_below) - kBarHeight;
  place_grid();
  place_hospital();
  scroll->x = left;
  scroll->y = top + kBarHeight;
  // scroll_height is kept without the top margin, which is added here. A short list still gets
  // content as tall as the view.
  scroll->set_scroll_height(std::max(scroll_height, shown_h - kBarHeight) + top_margin_);
  scroll->set_width(w);
  scroll->set_height(shown_h - kBarHeight);
  place_top_bar();
}

// The lock, badge and rent flags are worked out once here and kept on the button. Later changes
// while the menu is open are made directly on it by unlock_minigame and rent_callback.
void Menu::build_grid() {
  for (std::size_t k = 0; k < list.size(); ++k) {
    const Entry& e = list[k];
    if (e.def.kind == minigames_def::Kind::doctor) continue;
    auto b = add_button(e, game_name(e.def));
    // Counts from 1 over the whole list, skipped doctors included. unlock_minigame finds its
    // button by this number.
    b->sort_index = int(k + 1);
    const ButtonState st = button_state(e, pet_level, show_video_on());
    b->isLocked = st.is_locked;
    b->coming_name = st.coming_name;
    b->rentable = st.badge == Badge::video;
    b->rented = st.badge == Badge::rent_clock;
    if (const std::string img = badge_image(st.badge); !img.empty()) {
      const bool video = st.badge == Badge::video, fresh = st.badge == Badge::new_game;
      put_badge(*b, img, video ? 25 : fresh ? 28 : 20, video ? 20 : fresh ? 16 : 22);
    }
    scroll->insert(b);
    buttons.push_back(b);
    // Splits `buttons` into games first and doctors after. This relies on build_hospital adding
    // its buttons later.
    ++grid_buttons_;
    if (b->rented) setup_clock_timer(b);
  }
}

// Fills rows from left to right and leaves grid_row_y_ at the centre of the last row, from which
// the hospital part is measured.
void Menu::place_grid() {
  const int limit = column_limit(layout);
  int col = 1;
  grid_row_y_ = kIcon / 2;
  for (std::size_t k = 0; k < grid_buttons_; ++k) {
    auto& b = buttons[k];
    b->x = column_x(layout, col);
    b->y = top_margin_ + grid_row_y_;
    // A new row starts only while the list goes on, doctors counted. With 4 columns and a list of
    // just 8 games, the eighth leaves grid_row_y_ on the second row at 27.5 + 85 = 112.5 and opens
    // no third.
    if (++col > limit && b->sort_index < int(list.size())) {
      col = 1;
      grid_row_y_ += kRowPitch;
    }
  }
}

void Menu::build_hospital() {
  // These pointers lead into `list`, so the list must not be changed before the loop below is
  // done.
  std::vector<const Entry*> doctors;
  for (const auto& e : list)
    if (e.def.kind == minigames_def::Kind::doctor) doctors.push_back(&e);
  const Json disease = lib_stats::health_priority(true);
  const int disease_id = disease.is_object() && disease.contains("disease_id") && disease["disease_id"].is_number()
                             ? disease["disease_id"].get<int>()
                             : 0;
  for (const Entry* d : doctors) {
    const Entry& e = *d;
    auto b = add_button(e, game_name(e.def));
    // A doctor is marked locked, yet tap tests the name "hospital" before the lock, so its tap
    // goes to doctor_tap and not to the locked dialog.
    b->isLocked = true;
    b->coming_name = "hospital";
    b->ordination_index = e.def.ordination_index;
    b->ordination_name = e.def.ordination_name;
    b->desease_name = e.def.desease_name;
    b->potion_index = e.def.potion_index;
    // The distance from the list's first entry, plus 1, gives the same numbering as in build_grid.
    b->sort_index = int(d - list.data()) + 1;
    // The potion badge marks a doctor whose disease the pet does not have at the moment. With
    // disease 3, doctor 3 goes without it and doctor 5 shows it. A missing index and no disease
    // both count as 0 and so match.
    if (e.def.ordination_index.value_or(0) != disease_id && e.def.name != "Coming soon") put_badge(*b, "ui_icon_potions", 20, 22);
    scroll->insert(b);
    buttons.push_back(b);
  }
  if (!doctors.empty()) {
    auto band = std::make_shared<engine::display::Rect>(lib_dimensions::W(), kDoctorPitch);
    band->name = "doctor_band";
    band->fill = {0.62f, 0.83f, 0.92f, 0.6f};
    band->anchor_y = 0;
    // Inserted at the front of the content's children so that it is drawn behind the buttons
    // already added.
    scroll->content()->insert(0, band);
    items["doctor_band"] = band;
    auto title = label(languages::get_text("mng_menu_doctor"), 16, {0.2f, 0.125f, 0.094f, 1});
    title->name = "mng_menu_doctor";
    scroll->insert(title);
    items["mng_menu_doctor"] = title;
  }
}

// Runs after place_grid, as it starts from the last grid row. With that row at 112.5 the title
// stands at 112.5 + 88 - 22 = 178.5 and the first doctors at 178.5 + 48.4 = 226.9, before the top
// margin is added.
void Menu::place_hospital() {
  const double title_y = grid_row_y_ + kDoctorPitch - kDoctorPitch / 4;
  const int limit = column_limit(layout);
  const bool none = grid_buttons_ == buttons.size();
  double row_y = title_y + kDoctorPitch * 0.55;
  int col = 1, rows = none ? 0 : 1;
  // True while the current row has no button in it, either because there are no doctors or because
  // a row was just opened.
  bool empty_row = none;
  for (std::size_t k = grid_buttons_; k < buttons.size(); ++k) {
    auto& b = buttons[k];
    b->x = column_x(layout, col);
    b->y = top_margin_ + row_y;
    empty_row = false;
    if (++col > limit && b->sort_index < int(list.size())) {
      col = 1;
      row_y += kDoctorPitch;
      ++rows;
      empty_row = true;
    }
  }
  if (auto it = items.find("doctor_band"); it != items.end()) {
    auto& band = it->second;
    band->set_width(lib_dimensions::W());
    // The extra 0.3 of a pitch makes room for the title: one row of doctors gives 88 x 1.3 =
    // 114.4.
    band->set_height(kDoctorPitch * (rows + 0.3));
    band->x = lib_dimensions::W() / 2;
    band->y = top_margin_ + title_y - 12;
  }
  if (auto it = items.find("mng_menu_doctor"); it != items.end()) {
    it->second->x = layout.center_x;
    it->second->y = top_margin_ + title_y;
  }
  // The last row's place, one pitch less when it stayed empty or there is no doctor game.
  double last = row_y;
  if (empty_row || none) last -= kDoctorPitch;
  scroll_height = last + kDoctorPitch;
  // The scroll ends 36 units short of its content (its bottom padding): the content reaches
  // far enough below the lowest name (a two-line one among them) that it shows whole, 6 units
  // above the edge, at the end of the scroll.
  double lowest = 0;
  // Looks at games and doctors alike. The top margin is taken out of each button's y because
  // lay_out adds it to the finished height.
  for (const auto& b : buttons)
    if (auto it = b->items.find("label"); it != b->items.end() && it->second)
      lowest = std::max(lowest, b->y - top_margin_ + it->second->y + it->second->height() * std::abs(it->second->y_scale));
  scroll_height = std::max(scroll_height, lowest + 36 + 6);
}

void Menu::build_top_bar() {
  auto front = layers.at("interface");
  auto shadow = image(std::string(kMenuDir) + "ui_menu_shadow.png", lib_dimensions::W(), kBarHeight);
  shadow->name = "ui_menu_shadow";
  shadow->alpha = 0.5;
  shadow->set_blend("multiply");
  front->insert(shadow);
  items["ui_menu_shadow"] = shadow;
  // Acts on the release alone but answers true for every phase, so a touch on these buttons goes
  // no further.
  auto touchable = [this](const NodePtr& n, const std::string& which) {
    std::weak_ptr<Node> wn = n;
    n->add_touch_listener(alive(*this, [this, wn, which](const engine::TouchEvent& ev) {
      if (ev.phase == engine::TouchPhase::ended)
        if (auto node = wn.lock()) top_tap(which, node);
      return true;
    }));
  };
  auto home = image("images/interface/ui_button_home.png", 37, 37);
  home->name = "home_button";
  front->insert(home);
  items["home_button"] = home;
  touchable(home, "home_button");

  auto title = label(languages::get_text("mng_menu_play"), 18, {0.2f, 0.125f, 0.094f, 1});
  title->name = "title";
  utils::set_max_width(*title, 255);
  // The title counts as at least 80 and at most 255 wide, plus 30 of padding, so the pill is
  // between 110 and 285. The scale is included because set_max_width may have shrunk the text.
  const double title_w = std::min(255.0, std::max(80.0, title->width() * title->x_scale)) + 30;
  auto pill = std::make_shared<engine::display::Rect>(title_w, 30, 15);
  pill->name = "title_pill";
  pill->fill = {1, 1, 1, 1};
  pill->stroke = {0.2f, 0.125f, 0.094f, 1};
  pill->stroke_width = 1.25;
  front->insert(pill);
  front->insert(title);
  items["title_pill"] = pill;
  items["title"] = title;

  auto challenge = image("images/interface/ui_r_mail.png", 33, 33);
  challenge->name = "button_challenge";
  front->insert(challenge);
  items["button_challenge"] = challenge;
  touchable(challenge, "button_challenge");
  const Json& c = lib_daily_challenge::get_challenge();
  // The mark needs an explicit false; a challenge without the field gets none.
  if (c.is_object() && c.contains("is_completed") && c["is_completed"] == false) {
    auto mark = image("images/interface/ui_exclamation.png", 15, 15);
    mark->name = "challenge_exclamation";
    front->insert(mark);
    items["challenge_exclamation"] = mark;
  }
  // The game-service buttons.
  const Json& cfg = globals().zerilo_settings;
  if (globals().gamenetworks && settings::flag(cfg, "game_services_enabled")) {
    auto add = [&](const char* key, const char* img) {
      auto b = image(std::string("images/interface/") + img, 30, 30);
      b->name = key;
      front->insert(b);
      items[key] = b;
      touchable(b, key);
    };
    add("sign_in_button", "ui_googleplay_large.png");
    // Without this button, place_top_bar moves the achievements into its slot.
    if (!settings::flag(cfg, "local_game_services")) add("leaderboard_button", "ui_g_leaderboards.png");
    add("achievements_button", "ui_g_achievements.png");
    check_gamenetwork();
    // Coming back to the app checks the sign-in state again. The listener's id is kept so that
    // destroy can remove it.
    app_listener_ = globals().rt->on_app_event(guard([this](engine::AppEvent ev) {
      if (ev == engine::AppEvent::resume) check_gamenetwork();
    }));
  }
  // The whole interface layer hides while the achievements are displayed; a phase other than
  // "show" brings it back.
  achievements_listener_ = globals().rt->bus().add("achievements_display_event", guard([this](Json& e) {
    if (auto it = layers.find("interface"); it != layers.end()) it->second->is_visible = utils::text_field(e, "phase") != "show";
  }));
}

void Menu::place_top_bar() {
  const double w = lib_dimensions::W();
  const double left = lib_dimensions::min_x(), top = lib_dimensions::min_y();
  // Keys without a node are skipped, so the optional buttons need no tests of their own.
  auto at = [this](const char* key, double x, double y) {
    if (auto it = items.find(key); it != items.end()) {
      it->second->x = x;
      it->second->y = y;
    }
  };
  auto& shadow = items.at("ui_menu_shadow");
  shadow->set_width(w);
  at("ui_menu_shadow", lib_dimensions::center_x(), top + kBarHeight / 2);
  const double safe = utils::get_safe_offset();
  // The safe offset counts only when it is above 10 and the view is wider than 480. From a left
  // edge of 0 the home button stands at 15 + 10 + 4 = 29, or at 49 with an offset of 30 on a wide
  // view.
  const double margin = safe > 10 && w > 480 ? safe : 10;
  const double y = top + 22;
  const double home_x = left + 15 + margin + 4;
  at("home_button", home_x, y);
  const double title_w = items.at("title_pill")->width();
  const double pill_x = home_x + 28 + title_w / 2;
  at("title_pill", pill_x, y);
  at("title", pill_x, y);
  double slot_x = pill_x + title_w / 2 + 26;
  at("button_challenge", slot_x, y);
  at("challenge_exclamation", slot_x + 12, y - 12);
  // The game-service buttons, in slots 33 units apart; the leaderboards share the sign-in's.
  slot_x += 33;
  at("sign_in_button", slot_x, y);
  at("leaderboard_button", slot_x, y);
  at("achievements_button", items.count("leaderboard_button") ? slot_x + 33 : slot_x, y);
}

void Menu::check_gamenetwork() {
  // Only the phone's "play" platform reports a sign-in state; elsewhere every built button shows.
  if (utils::text_field(globals().zerilo_settings, "targetPlatform") != "play") return;
  const bool connected = utils::is_true(globals().session, "gpgs");
  if (auto it = items.find("sign_in_button"); it != items.end()) it->second->is_visible = !connected;
  for (const char* k : {"leaderboard_button", "achievements_button"})
    if (auto it = items.find(k); it != items.end()) it->second->is_visible = connected;
  // Posted on each call that finds the player signed in, so listeners can hear it again after a
  // resume.
  if (connected) globals().rt->bus().post("gameServicesEvent", {{"action", "user_signin"}, {"status", "true"}});
}

// Handles the top bar and the more-games button. A hidden button is ignored, and the work waits
// for the end of the bounce. The branches that change the scene return with the lock still held;
// make_menu clears it for the next menu.
void Menu::top_tap(const std::string& which, const NodePtr& button) {
  if (scene_->touch_lock || !button->is_visible) return;
  scene_->touch_lock = true;
  sounds::play_sound("button_sound");
  const bool signin = which == "sign_in_button";
  std::vector<double> times = signin ? std::vector<double>{100, 80} : std::vector<double>{80, 100, 80};
  std::vector<double> scales = signin ? std::vector<double>{1.1, 1} : std::vector<double>{0.9, 1.05, 1};
  bounce(button, times, scales, guard([this, which] {
    auto& g = globals();
    if (which == "home_button") {
      goto_saved_room();
      return;  // the lock stays taken
    }
    if (which == "crosspromo_button") {
      g.crosspromo_from_minigame = true;
      if (g.composer) g.composer->goto_scene(kCrosspromo, {g.effect_next, g.effect_time, {}});
      return;
    }
    if (which == "button_challenge") {
      if (auto h = hud()) h->_button_handler({{"name", "button_challenge"}});
    } else if (g.gamenetworks) {
      if (which == "achievements_button" && utils::is_true(g.session, "gpgs")) {
        hli::show_achievements(true);
      } else {
        // Not signed in (or no leaderboards view here): an interactive sign-in.
        g.session["gpgs"] = true;
        utils::saveSession();
        g.gamenetworks->signin();
        if (which == "sign_in_button") {
          if (auto it = items.find("sign_in_button"); it != items.end()) it->second->is_visible = false;
          for (const char* k : {"leaderboard_button", "achievements_button"})
            if (auto it = items.find(k); it != items.end()) it->second->is_visible = true;
        }
      }
    }
    scene_->touch_lock = false;
  }));
}

void Menu::goto_minigame(const std::string& scene) {
  if (!scene_exists(scene)) {
    // Not built yet: the menu stays, and says so once in the log.
    engine::log::always("MINIGAME_CHOOSE_MENU", scene + " cannot be opened; the menu stays");
    return;
  }
  // Set before the scene changes, because leaving destroys this menu and destroy reads it to
  // decide whether the radio music starts again.
  go_to_minigame = true;
  if (auto h = hud()) h->is_visible = false;
  globals().composer->goto_scene(scene);
}

// Opens the video dialog and at once switches it to its error state. on_closed runs when the
// dialog reports "exit"; without an on_closed nothing follows.
void Menu::video_not_available(std::function<void()> on_closed) {
  auto h = hud();
  if (!h) return;
  std::function<void(const std::string&, bool)> close;
  if (on_closed)
    close = [on_closed](const std::string& state, bool) {
      if (state == "exit") on_closed();
    };
  h->show_watch_video_dialog("true", close, 0, "", "coins");
  h->show_watch_video_dialog("set_error");
}

// Answers whether a video was started; if none can be shown, the notice opens instead and the
// reward does not run. The reward is wrapped in guard here, while on_notice_closed is passed on as
// it is, so the caller wraps that one.
bool Menu::play_video(const std::string& placement, std::function<void()> reward, std::function<void()> on_notice_closed) {
  if (!hli::can_show_video(placement)) {
    video_not_available(std::move(on_notice_closed));
    return false;
  }
  auto self = std::static_pointer_cast<lib_object::LibObject>(shared_from_this());
  const bool started = hli::offer_rewarded_video(placement, guard(std::move(reward)), self);
  if (started && data.contains("interface_video_callback")) interface_video_callback = data["interface_video_callback"].get<std::uint64_t>();
  return started;
}

// Also called by unlock_minigame once a game is opened. Doctors come first because they are marked
// locked too, and the hen comes after the lock test, so a locked hen still shows the dialog. An
// open hen follows its rest time and skips the tiredness check.
void Menu::tap(const ButtonPtr& b) {
  auto h = hud();
  if (b->coming_name == "hospital") return doctor_tap(b);
  if (b->isLocked) {
    if (!h) return;
    hli::LockedParams p;
    // A game still to come passes its own scene name; an ordinary lock passes "games" and also the
    // scene and position that unlock_minigame looks for.
    p.name = b->coming_name.empty() ? "games" : b->coming_name;
    if (const auto* d = minigames_def::at(b->def_index)) p.locked_def = d->row;
    if (b->coming_name.empty()) p.locked_item = {{"scene_name", b->scene_name}, {"sort_index", b->sort_index}};
    std::weak_ptr<MenuButton> wb = b;
    p.callback = guard([this](const Json& item) { unlock_minigame(item); });
    p.rent_callback = guard([this, wb] {
      if (auto btn = wb.lock()) rent_callback(btn);
    });
    p.log_title = "shopping_minigame";
    p.rentable = b->rentable;
    h->show_locked_dialog(true, std::move(p));
    return;
  }
  if (b->scene_name == "minigame_hen") return hen_tap(b);
  std::weak_ptr<MenuButton> wb = b;
  auto start = guard([this, wb] {
    auto btn = wb.lock();
    if (!btn) return;
    // Starting an open game for the first time records it as owned, which ends its "new" badge. A
    // rented game is left out, since recording it would turn the rent into ownership.
    if (!lib_stats::is_minigame_owned(btn->scene_name) && !btn->rented) lib_stats::set_minigame_unlock(btn->scene_name);
    goto_minigame(btn->scene_name);
  });
  hli::check_can_play_minigame(start, false, "", std::static_pointer_cast<lib_object::LibObject>(shared_from_this()));
}

void Menu::unlock_minigame(const Json& item) {
  const std::string scene = utils::text_field(item, "scene_name");
  if (scene.empty()) return;
  lib_stats::set_minigame_unlock(scene);
  // Positions start at 1, so the default 0 matches no button.
  const int pos = int(utils::number_field(item, "sort_index", 0));
  ButtonPtr unlocked;
  for (auto& b : buttons)
    if (b->sort_index == pos) {
      if (b->badge) b->badge->is_visible = false;
      b->isLocked = false;
      if (!unlocked) unlocked = b;
    }
  sounds::play_sound("shop_coins");
  // "Unlock and play": once the box has stored the diamonds and closed, the game starts as a
  // tap on its opened button starts it, through the tiredness check.
  if (!unlocked) return;
  std::weak_ptr<MenuButton> wb = unlocked;
  // Going through a timer lets the dialog's callback return before tap runs.
  timers.set("play_unlocked", lib_object::timers().after(0, guard([this, wb](const engine::TimerEvent&) {
                                                            if (auto b = wb.lock()) tap(b);
                                                          })));
}

void Menu::rent_callback(const ButtonPtr& b) {
  // The rent goes to the game on offer; the button's place in the grid plays no part.
  const auto offer = offered_minigame();
  if (!offer || *offer != b->def_index) {
    log("WARNING: f(menu_listener): ID MISSMATCH");
    return;
  }
  // Written before the button changes, so the menu's next list finds the rent. The flags below
  // then bring this button into line, as button_state is not run again for it.
  lib_stats::save_rented_item("minigames", "rent", b->def_index, "minigame_rent_duration");
  if (b->badge) {
    b->badge->remove_self();
    b->badge = nullptr;
  }
  b->isLocked = false;
  b->rentable = false;
  // Without this flag a later tap on the button would store the game as owned.
  b->rented = true;
  goto_minigame(b->scene_name);
}

// Does nothing when the rent has no readable record. The clock sits at the corner where other
// buttons carry their badge.
void Menu::setup_clock_timer(const ButtonPtr& b) {
  const Json* rent = lib_stats::return_rented_item("minigames", "rent", b->def_index);
  if (!rent || !rent->is_object()) return;
  auto clock = hli::new_clock_timer();
  clock->name = "rent_clock";
  clock->x = kIcon / 2 - 6;
  clock->y = -kIcon / 2 + 6;
  clock->set_scale(25.0 / 59);
  b->insert(clock);
  b->items["rent_clock"] = clock;
  clock->set(*rent);
  clock->play_continue_clock("play");
}

// A rested hen starts at once. Otherwise the timer dialog opens, and its answer either wakes the
// hen directly or plays a video whose reward wakes it.
void Menu::hen_tap(const ButtonPtr& b) {
  const double now = lib_stats::now();
  if (hen_time_left(now) <= 0) return goto_minigame(b->scene_name);
  const std::string placement = constants::text("rv_name_speedup_hen", "spedup_hen_video");
  const bool video = hen_video_allowed(now) && globals().lib_ads && globals().lib_ads->is_video_ready(placement);
  const Json params = hen_dialog_params(now, video);
  const std::string scene = b->scene_name;
  auto wake = guard([this, scene] {
    // Emptying the stored start of the rest comes before the game opens.
    lib_stats::set_game_data("cow_sleep", Json(), true);
    goto_minigame(scene);
  });
  auto chosen = guard([this, placement, wake](const Json& target) {
    if (utils::text_field(target, "currency") != "video") return wake();  // the diamonds are paid
    if (auto h = hud()) h->show_grow_timer_dialog(false);
    play_video(placement, [wake] {
      utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Hen speedup"}});
      wake();
    });
  });
  if (auto h = hud()) h->show_grow_timer_dialog(true, params, chosen);
  data["hen_video"] = video;
}

// A doctor for the pet's present disease opens at once. For another disease the potion dialog
// comes first, and its answer goes to choose_potion.
void Menu::doctor_tap(const ButtonPtr& b) {
  const Json disease = lib_stats::health_priority(true);
  const int id = disease.is_object() && disease.contains("disease_id") && disease["disease_id"].is_number() ? disease["disease_id"].get<int>() : 0;
  // The index must be set: a doctor without one does not match the 0 that stands for no disease.
  if (b->ordination_index && *b->ordination_index == id) {
    if (auto h = hud()) h->is_visible = false;
    if (scene_exists(b->ordination_name)) globals().composer->goto_scene(b->ordination_name);
    else engine::log::always("MINIGAME_CHOOSE_MENU", b->ordination_name + " cannot be opened; the menu stays");
    return;
  }
  const auto* def = items_def_food::get(b->potion_index);
  if (!def) return;
  Json potion = def->raw;
  potion["potion_id"] = b->potion_index;
  auto h = hud();
  if (!h) return;
  std::weak_ptr<MenuButton> wb = b;
  auto choose = guard([this, wb](const Json& target) {
    if (auto btn = wb.lock()) choose_potion(btn, target);
  });
  h->show_too_tired_dialog(true, potion, choose);
}

// Settles the potion by the chosen currency: "video" plays a video, a name starting with "potion"
// takes one from the stock, and anything else is the name of a stat to pay from. Each way ends in
// give_disease once it has succeeded.
void Menu::choose_potion(const ButtonPtr& btn, const Json& target) {
  auto h = hud();
  const auto* def = items_def_food::get(btn->potion_index);
  if (!h || !def) return;
  Json potion = def->raw;
  potion["potion_id"] = btn->potion_index;
  h->show_too_tired_dialog(false);
  const std::string currency = utils::text_field(target, "currency");
  if (currency == "video") {
    std::string placement = utils::text_field(target, "video_name");
    if (placement.empty()) placement = constants::text("rv_name_sick_potion", "sick_potion_video");
    // Not ready: the notice, then the same offer again once it is closed.
    play_video(placement, [this, btn, potion] {
      utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Sick potion"}});
      give_disease(btn, potion);
    }, guard([this, btn] { doctor_tap(btn); }));
  } else if (currency.rfind("potion", 0) == 0) {
    sounds::play_sound("button_sound");
    // The change is opened before the stock is lowered, and the potion takes effect only if the
    // commit succeeds. The paid branch below follows the same pattern.
    lib_stats::Change change;
    lib_stats::inc_food_qty(btn->potion_index, -1);
    if (!change.commit()) return;
    give_disease(btn, potion);
  } else {
    const double price = utils::number_field(potion, "price", 0);
    // Having exactly the price is enough; with less, the dialog for buying more of that currency
    // opens and nothing is taken.
    if (lib_stats::stat(currency, true) >= price) {
      lib_stats::Change change;
      lib_stats::inc_stats_data(currency, -price, true, false, utils::text_field(potion, "name"));
      if (!change.commit()) return;
      sounds::play_sound("shop_coins");
      give_disease(btn, potion);
    } else {
      sounds::play_sound("button_sound");
      h->show_buy_more_dialog(true, currency);
    }
  }
}

// Called once the potion is settled. The disease is set before the doctor's scene opens, so that
// scene starts with the pet already ill.
void Menu::give_disease(const ButtonPtr& b, const Json& potion) {
  lib_stats::set_disease(b->desease_name, -50);
  const Json params = {{"potion_name", utils::text_field(potion, "name")}};
  utils::logEvent("use_potion", params);
  utils::logEvent("use_potion_choose_menu", params);
  if (auto h = hud()) h->is_visible = false;
  if (scene_exists(b->ordination_name)) globals().composer->goto_scene(b->ordination_name);
  else engine::log::always("MINIGAME_CHOOSE_MENU", b->ordination_name + " cannot be opened; the menu stays");
}

void Menu::destroy() {
  // Makes a second call harmless, since both make_menu and hide may destroy the menu.
  if (destroyed()) return;
  if (achievements_listener_) globals().rt->bus().remove(achievements_listener_);
  if (app_listener_) globals().rt->remove_app_listener(app_listener_);
  // An id of 0 stands for no listener, as the tests above read it.
  achievements_listener_ = app_listener_ = 0;
  if (!go_to_minigame) sounds::startRadioMusic(true);
  // A video answer this menu still waits for is swallowed by the HUD (offer_rewarded_video's
  // owner hook runs in the teardown).
  LibObject::destroy();
  interface_video_callback = 0;
}

// ---- the scene ----

MenuScene::MenuScene() {
  onBackButtonPressed = [this] { back_key(); };
  on_signin_cancelled = [this] { signin_cancelled(); };
  // The remote order that arrived in this run is applied as the scene loads.
  if (auto* c = globals().composer; c && c->get_variable("refresh_minigames_order") == true) {
    // Cleared first, so later menu scenes do not apply the same order again. The challenge levels
    // are fixed after the new order is in place.
    c->set_variable("refresh_minigames_order", false);
    minigames_def::refresh_minigames_order();
    lib_daily_challenge_def::fix_minigame_levels();
  }
}

void MenuScene::create(const engine::scene::SceneEvent&) {
  lib_stats::state().scratch.erase("minigame_return_scene");
  make_menu(true);
}

// Replaces a menu that is already there. build is a separate call after make_shared because it
// uses shared_from_this, which does not work in a constructor.
void MenuScene::make_menu(bool start_music) {
  if (menu) menu->destroy();
  menu = std::make_shared<Menu>(this);
  view()->insert(menu);
  touch_lock = false;
  menu->build(start_music);
}

// The first phase brings the HUD back, which goto_minigame and the doctors hide when they leave.
// The second sets is_loaded, and until then the back key does nothing.
void MenuScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    // The HUD keeps only its currency counters here; it asks the scene manager which scene is
    // current, which this scene is from its show on.
    auto h = hli::new_interface({{"current_scene", kScene}});
    hli::fields().current_scene = kScene;
    if (!h) return;
    h->is_visible = true;
    h->end_minigame_shop();
    h->enable(true);
    h->check_show_next_level();
    h->check_show_challenge();
    h->check_show_achievement();
    return;
  }
  hli::fields().current_scene = kScene;
  is_loaded = true;
}

// The menu is destroyed as the scene starts to leave, and the scene itself is removed after it has
// gone, so the next visit builds a new one.
void MenuScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    if (menu) menu->destroy();
    menu.reset();
    is_loaded = false;
    return;
  }
  auto* composer = globals().composer;
  if (!composer) return;
  const std::string me = name();
  // Posted so that the removal happens outside this scene's own hide event. It captures the name
  // and not `this`, and checks again that the scene has not become current in the meantime.
  globals().rt->post_to_main([composer, me] {
    if (composer->current_name() != me) composer->remove_scene(me);
  });
}

// Closes one layer per call, a popup before an overlay, and answers whether there was one. An
// overlay counts only when the HUD has a close button to press for it.
bool close_hud_layer() {
  auto h = hli::main_interface();
  if (h && h->popup()) {
    h->destroy_popup(true);
    return true;
  }
  auto* c = globals().composer;
  if (h && c && !c->overlay_name().empty() && h->items.count("button_close")) {
    h->_button_handler({{"name", "button_close"}});
    return true;
  }
  return false;
}

// is_loaded doubles as a lock: it drops first so that a second press is ignored, returns when just
// a HUD layer was closed, and stays down when the scene is being left.
void MenuScene::back_key() {
  if (!is_loaded) return;
  is_loaded = false;
  if (close_hud_layer()) {
    is_loaded = true;
    return;
  }
  goto_saved_room();
}

void MenuScene::signin_cancelled() {
  if (menu) menu->check_gamenetwork();
}

// Falls back to the living room when the stored room is missing, is not a text, is empty or names
// a scene that is not registered.
void goto_saved_room() {
  auto* c = globals().composer;
  if (!c) return;
  const Json* room = lib_stats::get_game_data("room", true);
  std::string to = room && room->is_string() ? room->get<std::string>() : "";
  if (to.empty() || !c->has_scene(to)) to = "home_livingroom";
  c->goto_scene(to);
}

void register_scenes(engine::scene::SceneManager& composer) {
  // The factory makes a fresh MenuScene each time, so the constructor's check for a new game order
  // runs for each one.
  composer.register_scene(kScene, [] { return std::make_shared<MenuScene>(); });
}

}  // namespace game::minigame_choose_menu
