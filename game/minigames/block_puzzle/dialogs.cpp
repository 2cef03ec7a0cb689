// Block puzzle's two dialogs (the set-up before play, the level-done between levels), their
// buttons, and the scene that holds the game.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/widgets/slider.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/minigames/block_puzzle/block_puzzle.hpp"
#include "game/minigames/frame/minigame_lib_ui_internal.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_block_puzzle {

namespace {

using engine::display::NodePtr;

constexpr const char* kScene = "minigame_block_puzzle";
constexpr const char* kPrefix = "MINIGAME BLOCK PUZZLE";
constexpr const char* kUi = "images/minigames/ui_minigames/";
constexpr const char* kInterface = "images/interface/";
const engine::display::Color kTextColour{54 / 255.f, 143 / 255.f, 153 / 255.f, 1};
const engine::display::Color kNumberColour{1, 181 / 255.f, 0, 1};

constexpr minigame_scene::Kit mini{kPrefix, ""};

// With `key` true the text is looked up in the current language and the node is named after the
// key; otherwise the string is shown as it stands and the node is called "text", which a caller
// may rename. The anchor follows the alignment, so `x` is the left edge, the centre or the right
// edge of the text.
std::shared_ptr<engine::display::Text> label(const std::string& key_or_text, bool key, double size, double x, double y,
                                              engine::display::TextAlign align = engine::display::TextAlign::center) {
  auto t = std::make_shared<engine::display::Text>(key ? languages::get_text(key_or_text) : key_or_text,
                                                   utils::text_field(globals().curr_lang, "font_name"), size);
  t->name = key ? key_or_text : "text";
  t->color = kTextColour;
  t->align = align;
  t->anchor_x = align == engine::display::TextAlign::left ? 0 : align == engine::display::TextAlign::right ? 1 : 0.5;
  t->x = x;
  t->y = y;
  return t;
}

}  // namespace

// A dialog of the game: its buttons press on a let-go anywhere, once.
class Dialog : public lib_object::LibObject {
 public:
  std::string kind;  // "setup" or "level_done"
  // One-shot latch: a button's release clears it before the callback runs, and the zones, the
  // slider and the back key check it too. The "button_home" action sets it again, because that
  // path leaves the dialog standing.
  bool enabled = true;
  int difficulty = 1;
  std::shared_ptr<engine::widgets::Slider> slider;
  std::shared_ptr<engine::display::Text> number;
  std::function<void(const std::string& button, int difficulty)> callback;
  // Handle of the "interstitialClose" listener on the bus; 0 means none is registered.
  std::uint64_t close_listener = 0;
  // The scene's back-key switch, set for the level-done dialog and null for the set-up. destroy()
  // clears it, so a late call no longer writes to the scene.
  bool* back_disabled = nullptr;

  // Stores the difficulty and moves the knob to its step, 20 * (d - 1): 1 gives 0, 4 gives 60, 6
  // gives 100. These values map back through difficulty_of to the same number, as 60 gives ceil(70
  // / 20) = 4.
  void set_difficulty(int d) {
    d = std::clamp(d, 1, 6);
    if (slider) slider->set_value(std::clamp(20 * (d - 1), 0, 100));
    difficulty = d;
    update_info(d);
    mini.debug("difficulty set to " + std::to_string(d));
  }
  // Changes the shown piece count without storing a difficulty, so the slider can use it as a
  // preview during a drag. Difficulty 1 reads 5 and 6 reads 10, the same sum button_handler uses
  // for `n`.
  void update_info(int d) {
    if (number) number->text = std::to_string(d + 4);
  }
  // `key` is the slot in `items`, while `name` is the action handed to the callback. They differ
  // in the level-done dialog, where the slot "button_home" carries "button_game_over"; that lets
  // press_dialog_home find the left button of either dialog under one key.
  void make_button(const std::string& key, const std::string& name, const std::string& image, double x, double y) {
    auto b = std::make_shared<engine::display::Image>(std::string(kUi) + image + ".png", 45, 45);
    b->name = name;
    b->x = x;
    b->y = y;
    insert(b);
    items[key] = b;
    // The button keeps this listener and the dialog keeps the button, so strong pointers here
    // would form a cycle and neither would be freed. Locking `self` also keeps the dialog alive
    // while the listener uses `this`.
    std::weak_ptr<engine::display::Image> wb = b;
    std::weak_ptr<Node> self = weak_from_this();
    b->add_touch_listener([this, wb, name, self](const engine::TouchEvent& e) {
      auto button = wb.lock();
      auto alive = self.lock();
      if (!button || !alive || destroyed() || !enabled) return true;
      if (e.phase == engine::TouchPhase::began) {
        // Takes the focus so that the release reaches this button even when the finger has moved
        // off it.
        button->set_focus(e.id);
      } else if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
        button->release_focus(e.id);
        // Cleared before the callback, since the action may wait for a bounce and a second finger
        // could press again in the meantime.
        enabled = false;
        if (callback) callback(name, difficulty);
      }
      return true;
    });
  }
  // Hides or shows both level-done buttons and locks or frees the back key with them. Showing
  // plays a pop: from almost nothing to 1.1 in 100 ms, to 0.95 in 50 ms, then to 1 in 50 ms.
  void show_game_over_buttons(bool on) {
    // When the ad's close event comes before the 2000 ms fallback, this drops the fallback so the
    // pop is not played a second time.
    if (on) cancel_timer("buttons");
    for (const char* key : {"button_home", "button_restart"}) {
      auto b = items[key];
      if (!b) continue;
      b->is_visible = on;
      if (on) {
        b->x_scale = b->y_scale = 0.0001;
        // The steps run a, c, d but are set up backwards: each callback copies the parameters of
        // the next step, so `c` needs its own on_complete before `a` captures it.
        engine::tween::Params a(100), c(50), d(50);
        c.on_complete = guard([this, b, d, key] {
          transitions.set(std::string("pop_") + key, lib_object::tweens().to(b, {{"xScale", 1}, {"yScale", 1}}, d));
        });
        a.on_complete = guard([this, b, c, key] {
          transitions.set(std::string("pop_") + key, lib_object::tweens().to(b, {{"xScale", 0.95}, {"yScale", 0.95}}, c));
        });
        transitions.set(std::string("pop_") + key, lib_object::tweens().to(b, {{"xScale", 1.1}, {"yScale", 1.1}}, a));
      }
    }
    if (back_disabled) *back_disabled = !on;
  }
  void destroy() override {
    if (destroyed()) return;
    // The bus is shared and does not belong to the dialog, so the listener has to be taken off by
    // hand.
    if (close_listener) rt().bus().remove(close_listener);
    close_listener = 0;
    back_disabled = nullptr;
    LibObject::destroy();
  }
};

namespace {

// The dim background that swallows every touch under a dialog.
void dim_background(Dialog& d) {
  const auto b = minigame_scene::screen_bounds();
  auto bg = std::make_shared<engine::display::Image>(std::string(kUi) + "ui_mg_bg.png", b.W, 360);
  bg->name = "ui_mg_bg";
  bg->alpha = 0.5;
  bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
  // Both dialogs call this before they add anything else, so the box and the buttons lie over the
  // dim image and get their touches first.
  d.insert(bg);
  window_edges::cover_view(bg);
}

// A dialog stands at the view's middle, and stays there after each change of the window's shape.
void stand_at_middle(const std::shared_ptr<Dialog>& d) {
  const auto b = minigame_scene::screen_bounds();
  d->x = b.cx;
  d->y = b.cy;
  window_edges::keep_at_middle(d, {d});
}

}  // namespace

// A destroyed dialog still held in `items` counts as closed. The cast is unchecked, so nothing but
// a Dialog may be stored under "dialog".
bool MinigameBlockPuzzle::dialog_open() const {
  auto it = items.find("dialog");
  return it != items.end() && it->second && !std::static_pointer_cast<Dialog>(it->second)->destroyed();
}

void MinigameBlockPuzzle::open_setup_dialog() {
  destroy_item("dialog");
  auto d = std::make_shared<Dialog>();
  d->name = "dialog";
  d->kind = "setup";
  stand_at_middle(d);
  dim_background(*d);
  auto box = home_lib_interface::new_ui_bg_box(Json{{"def_id", "round"}, {"width", 230}, {"height", 200}});
  if (box) d->insert(box);
  // Positions are relative to the dialog's middle, so the top is minus half of the box height of
  // 200.
  const double top = -100;
  d->insert(label("mng_setup", true, 16, 0, top + 25));
  auto dbox = home_lib_interface::new_ui_bg_box(Json{{"def_id", "round_no_edge"}, {"width", 188}, {"height", 68}});
  const double dtop = top + 25 + 17;
  if (dbox) {
    dbox->y = dtop + 34;
    d->insert(dbox);
  }
  const double label_y = dtop + 13;
  d->insert(label("mng_difficulty", true, 11, -82, label_y, engine::display::TextAlign::left));
  // The "5" is a placeholder; set_difficulty writes the real count once the dialog is built.
  d->number = label("5", false, 16, 0, label_y + 26 - 8);
  d->number->name = "pieces_number";
  d->number->color = kNumberColour;
  d->insert(d->number);
  d->insert(label("mng_easy", true, 11, -82, label_y + 18, engine::display::TextAlign::left));
  d->insert(label("mng_hard", true, 11, 82, label_y + 18, engine::display::TextAlign::right));
  const double slider_y = label_y + 18 + 18;
  // The six zones: a touch on zone i chooses difficulty i.
  std::weak_ptr<Dialog> wd = d;
  for (int i = 1; i <= 6; ++i) {
    // Six steps of 31.33 span the 188 wide box from -94, each zone being 2 narrower than its step
    // to leave a gap. Zone 1 is centred at about -79.3 and zone 6 ends at 92.
    const double zw = 188.0 / 6 - 2;
    auto zone = std::make_shared<engine::display::Rect>(zw, 65);
    zone->name = "zone_" + std::to_string(i);
    zone->x = -94 + (i - 1) * 188.0 / 6 + zw / 2;
    zone->y = dtop + 34;
    zone->fill = {0, 0, 0, 0};  // shown but clear, so it has its bounds for a scripted tap
    zone->add_touch_listener([wd, i](const engine::TouchEvent& e) {
      auto dd = wd.lock();
      // Acts on the press, not on the release, and ignores the touch once a button has been
      // pressed.
      if (dd && dd->enabled && e.phase == engine::TouchPhase::began) dd->set_difficulty(i);
      return true;
    });
    d->insert(zone);
  }
  for (int i = 1; i <= 6; ++i) {
    auto marker = std::make_shared<engine::display::Image>(std::string(kInterface) + "ui_slider_marker.png", 7, 15);
    marker->name = "slider_marker_" + std::to_string(i);
    // Six markers 30.8 apart run from -77 to 77, one for each difficulty.
    marker->x = -77 + (i - 1) * 30.8;
    marker->y = slider_y;
    d->insert(marker);
    d->items[marker->name] = marker;
  }
  // The slider on the theme's sheet: left end, middle, right end; the handle.
  minigame_lib_ui::detail::SetupSlider parts = minigame_lib_ui::detail::setup_slider(0);
  parts.middle->name = "slider_middle";
  engine::widgets::SliderOptions o = parts.options;
  o.listener = [wd](const engine::widgets::SliderEvent& e) {
    auto dd = wd.lock();
    if (!dd) return;
    // After a button press the knob is put back on the stored difficulty, so what is shown agrees
    // with what the button passed on.
    if (!dd->enabled) {
      dd->set_difficulty(dd->difficulty);
      return;
    }
    // During the drag only the number follows; the release stores the choice and snaps the knob.
    // Let go at 47, the value gives ceil(57 / 20) = 3, so the knob moves to 40 and the number
    // reads 7.
    const int v = difficulty_of(e.value);
    if (e.phase == "ended")
      dd->set_difficulty(v);
    else
      dd->update_info(v);
  };
  d->slider = engine::widgets::Slider::make(engine::widgets::Context(rt(), lib_object::tweens()), o);
  d->slider->name = "slider";
  d->slider->x = -85;
  d->slider->y = slider_y;
  d->insert(d->slider);
  d->items["slider"] = d->slider;
  const double buttons_y = dtop + 68 + 38;
  d->make_button("button_home", "button_home", "ui_mg_button_home", -33, buttons_y);
  d->make_button("button_play", "button_play", "ui_mg_button_play", 33, buttons_y);
  d->callback = guard([this](const std::string& button, int diff) { button_handler(button, diff); });
  // Has to follow the creation of `number` and `slider`, because set_difficulty skips whichever is
  // null and the preselection would not show.
  d->set_difficulty(difficulty);
  items["dialog"] = d;
  if (scene_view)
    scene_view->insert(d);
  else
    insert(d);
}

void MinigameBlockPuzzle::open_level_done_dialog() {
  destroy_item("dialog");
  auto d = std::make_shared<Dialog>();
  d->name = "dialog";
  d->kind = "level_done";
  // Set before the ad branch below, as show_game_over_buttons works the back key through this
  // pointer.
  d->back_disabled = scene_back_disabled;
  stand_at_middle(d);
  dim_background(*d);
  if (auto box = home_lib_interface::new_ui_bg_box(Json{{"def_id", "round"}, {"width", 225}, {"height", 135}})) d->insert(box);
  const double top = -67.5;
  d->insert(label("mng_cnt_question", true, 16, 0, top + 25));
  auto line = std::make_shared<engine::display::Image>(std::string(kUi) + "ui_mg_line.png", 155, 1);
  line->name = "ui_mg_line";
  line->y = top + 25 + 22;
  d->insert(line);
  d->make_button("button_home", "button_game_over", "ui_mg_button_home", -35, line->y + 40);
  d->make_button("button_restart", "button_next", "ui_mg_button_play", 35, line->y + 40);
  d->callback = guard([this](const std::string& button, int) { button_handler(button); });
  d->alpha = 0;
  engine::tween::Params fade(250, "inSine");
  d->transitions.set("fade", lib_object::tweens().to(d, {{"alpha", 1}}, fade));
  items["dialog"] = d;
  if (scene_view)
    scene_view->insert(d);
  else
    insert(d);
  // An interstitial at most after every second solved level.
  const int last = last_interstitial ? last_interstitial->value_or(0) : 0;
  auto& ads = globals().lib_ads;
  const std::string hook = "minigame_level_done_interstitial";
  // Counts levels since the last interstitial, not even level numbers. If none is available after
  // level 2, level 3 asks again, and one granted there makes level 5 the next candidate. The ad
  // service is asked last, so only when one is due.
  if (finished - last >= 2 && ads && ads->check_will_show_interstitial(hook)) {
    utils::logEvent("minigames_ads", Json{{"kind", "interstitial"},
                                          {"location", "level_finished"},
                                          {"scene_name", Json{{"value", kScene}, {"kind", "string"}}}});
    if (last_interstitial) *last_interstitial = finished;
    if (scene_back_disabled) *scene_back_disabled = true;
    // Hides the buttons until the ad closes or the fallback timer fires, whichever is first.
    d->show_game_over_buttons(false);
    std::weak_ptr<Dialog> wd = d;
    d->close_listener = rt().bus().add("interstitialClose", [wd](Json&) {
      if (auto dd = wd.lock(); dd && !dd->destroyed()) dd->show_game_over_buttons(true);
    });
    // The ad is requested a second after the dialog opens, and the service is looked up again
    // because it may have gone by then.
    d->timers.set("ad", lib_object::timers().after(1000, d->guard([hook](const engine::TimerEvent&) {
                                                      if (auto& a = globals().lib_ads) a->show_interstitial(hook, false);
                                                    })));
    // Fallback for an ad that never reports its closing: without it the buttons would stay hidden
    // and the back key locked. It counts from the opening, so it fires about one second after the
    // ad is requested.
    d->timers.set("buttons", lib_object::timers().after(2000, d->guard([wd](const engine::TimerEvent&) {
                                                           if (auto dd = wd.lock()) dd->show_game_over_buttons(true);
                                                         })));
  }
}

// True means the key was consumed, not that a button was pressed: with a dialog open whose buttons
// are hidden or already used, the key is swallowed.
bool MinigameBlockPuzzle::press_dialog_home() {
  if (!dialog_open()) return false;
  auto d = std::static_pointer_cast<Dialog>(items["dialog"]);
  auto button = d->items["button_home"];
  if (!button || !d->enabled) return true;
  if (!button->is_visible) return true;
  d->enabled = false;
  // Passes the node's name, not the slot, so the same call goes home from the set-up and ends the
  // game after a level.
  if (d->callback) d->callback(button->name, d->difficulty);
  return true;
}

void MinigameBlockPuzzle::button_handler(const std::string& name, std::optional<int> chosen, bool no_bounce) {
  sound("button_sound");
  mini.debug("pressed button: " + name);
  // The action is kept in a closure because it may run later, after the button's bounce; it
  // therefore copies the name and the difficulty.
  auto act = [this, name, chosen] {
    if (name == "button_play") {
      difficulty = chosen.value_or(1);
      write_difficulty(difficulty);
      // Difficulty 1 to 6 gives 5 to 10 pieces. It is set before new_level, which lays out the
      // level for this count.
      n = difficulty + 4;
      destroy_item("dialog");
      new_level();
      rt().bus().post("minigame", Json{{"which", kScene}, {"start", true}});
    } else if (name == "button_home") {
      Json& scratch = lib_stats::state().scratch;
      std::string to;
      if (scratch.contains("minigame_return_scene") && scratch["minigame_return_scene"].is_string())
        to = scratch["minigame_return_scene"].get<std::string>();
      // The return scene is good for one use: erased here, it cannot redirect a later visit, which
      // falls back to the menu.
      scratch.erase("minigame_return_scene");
      if (to.empty()) to = "minigame_choose_menu";
      rt().bus().post("minigame", Json{{"start", false}});
      // The dialog is not destroyed on the way out, so its buttons are enabled again.
      if (dialog_open()) std::static_pointer_cast<Dialog>(items["dialog"])->enabled = true;
      if (auto* c = globals().composer) {
        engine::scene::GotoOptions o;
        o.effect = globals().effect_next;
        o.time = globals().effect_time;
        c->goto_scene(to, o);
      }
    } else if (name == "button_game_over") {
      destroy_item("dialog");
      rt().bus().post("minigame", Json{{"start", false}});
      death_callback();
    } else if (name == "button_next") {
      destroy_item("dialog");
      // Play goes on: the needs keep their mini-game mode for the next level.
      rt().bus().post("minigame", Json{{"which", kScene}, {"start", true}});
      new_level();
    }
  };
  // Looks the button up by its node name, since the slots have other names in the level-done
  // dialog. With no match there is nothing to bounce and the action runs at once.
  NodePtr button;
  if (dialog_open()) {
    auto d = std::static_pointer_cast<Dialog>(items["dialog"]);
    for (const auto& [key, node] : d->items)
      if (node && node->name == name) button = node;
  }
  if (no_bounce || !button)
    act();
  else
    bounce(button, act);
}

// ---- the scene ----

namespace {

class BlockPuzzleScene : public minigame_scene::MinigameScene {
 public:
  BlockPuzzleScene() : MinigameScene("mng_bg_music") {}
  bool back_button_disabled = false;
  // Solved-level count at the last interstitial; empty counts as 0. It lives in the scene, and the
  // game reads and writes it through a pointer.
  std::optional<int> last_interstitial;

 protected:
  minigame_scene::GameParts make_game(engine::display::Group& view) override {
    game_ = new_minigame_block_puzzle();
    // These pointers must be in place before a dialog opens: the dialogs are inserted into this
    // view, and the level-done one uses the back-key switch and the interstitial count.
    game_->scene_view = &view;
    game_->scene_back_disabled = &back_button_disabled;
    game_->last_interstitial = &last_interstitial;
    view.insert(game_);
    minigame_scene::GameParts parts;
    parts.object = game_;
    // The callbacks hold the game weakly, so the frame does not keep it alive; once it is gone
    // they do nothing, or report not paused and 0 levels.
    std::weak_ptr<MinigameBlockPuzzle> w = game_;
    parts.pause_callback = [w] {
      if (auto g = w.lock()) g->pause_callback();
    };
    parts.death_callback = [w] {
      if (auto g = w.lock()) g->death_callback();
    };
    parts.continue_callback = [] {};
    parts.is_paused = [w] {
      auto g = w.lock();
      return g && g->paused;
    };
    parts.visit_counter = [w] {
      auto g = w.lock();
      return g ? g->finished : 0;
    };
    return parts;
  }
  void after_frame() override {
    auto u = ui();
    if (!game_ || !u) return;
    game_->ui = u;
    const auto b = minigame_scene::screen_bounds();
    const double inset = utils::get_safe_offset();
    // A nonzero safe inset replaces both default offsets, mirrored on the right. An inset of 30
    // puts the hint button at left + 45 and the pause blocker at right - 55.
    const double left_offset = inset != 0 ? inset : game::constants::num("minigame_ui_left_offset", 10);
    const double right_offset = inset != 0 ? -inset : game::constants::num("minigame_ui_right_offset", -10);
    // The hint button in the frame's bar.
    auto powerup = std::make_shared<engine::display::Group>();
    powerup->name = "powerup";
    powerup->x = b.left + 15 + left_offset;
    powerup->y = utils::calcY(21);
    auto off = std::make_shared<engine::display::Image>(std::string(kUi) + "ui_hint_off.png", 35, 35);
    off->name = "hint_image_off";
    auto on = std::make_shared<engine::display::Image>(std::string(kUi) + "ui_hint_on.png", 35, 35);
    on->name = "hint_image_on";
    for (auto& i : {off, on}) {
      i->x = 8;
      i->y = 1;
      powerup->insert(i);
    }
    u->items["hint_image_off"] = off;
    u->items["hint_image_on"] = on;
    std::weak_ptr<MinigameBlockPuzzle> w = game_;
    powerup->add_touch_listener([w](const engine::TouchEvent& e) {
      // Acts on the press and swallows the other phases. use_hint decides for itself whether a
      // hint is allowed, so its result is not needed here.
      if (e.phase != engine::TouchPhase::began) return true;
      if (auto g = w.lock()) g->use_hint();
      return true;
    });
    if (u->main_ui) u->main_ui->insert(powerup);
    u->groups["powerup"] = powerup;
    // Over the pause button while a piece is held.
    auto blocker = std::make_shared<engine::display::Circle>(23);
    blocker->name = "disable_pause";
    blocker->x = b.right - 25 + right_offset;
    blocker->y = b.top + 23;
    // Starts hidden and out of hit testing, so the pause button below gets its touches until the
    // blocker is switched on.
    blocker->is_visible = false;
    blocker->is_hit_testable = false;
    blocker->add_touch_listener([](const engine::TouchEvent&) { return true; });
    if (u->main_ui) u->main_ui->insert(blocker);
    u->items["disable_pause"] = blocker;
    // Comes after `ui` is set and both hint images are stored in the frame's items.
    game_->update_powerup_button();
    game_->open_setup_dialog();
  }
  // The lock comes first, so the key does nothing while an ad is pending; then an open dialog
  // takes it. False leaves the key to the frame's own handling.
  bool back_key_first() override {
    if (back_button_disabled) return true;
    if (game_ && game_->press_dialog_home()) return true;
    return false;
  }
  // Keeps a suspend from pausing the game underneath an open dialog.
  bool may_suspend() const override { return !(game_ && game_->dialog_open()); }
  void before_hide() override {
    if (!game_) return;
    // Ten is the largest piece count, and piece(k) gives null for numbers never made. A piece
    // still held when the scene hides would otherwise keep its finger's focus, hence the release
    // here and on the stage for ids 0 to 9.
    for (int k = 1; k <= 10; ++k)
      if (auto* p = game_->piece(k); p && p->touch_id >= 0) p->group->release_focus(p->touch_id);
    if (auto stage = std::dynamic_pointer_cast<engine::display::Stage>(globals().stage))
      for (int id = 0; id < 10; ++id) stage->release_focus(id);
  }

 private:
  MinigameBlockPuzzlePtr game_;
};

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  // The factory builds a new scene on each call, so the interstitial count and the back-key lock
  // start fresh with it.
  composer.register_scene(kScene, [] { return std::make_shared<BlockPuzzleScene>(); });
}

}  // namespace game::minigame_block_puzzle
