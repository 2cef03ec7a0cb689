// Ludo's own frame: the set-up dialog and its settings file, the pause dialog, the game over
// that pays coins by the ranking (with the double-coins offer and the interstitial), and the
// one button handler every button of the game goes through.
#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/widgets/slider.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/minigames/frame/minigame_lib_ui_internal.hpp"
#include "game/minigames/ludo/ludo.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_ludo {

namespace {

namespace ui = minigame_lib_ui::detail;
using engine::display::NodePtr;

constexpr const char* kScene = "minigame_ludo";
constexpr const char* kPrefix = "MINIGAME LUDO";
constexpr const char* kFile = "ludo_minigame.json";
constexpr const char* kImages = "images/minigames/minigame_ludo/";
constexpr const char* kUi = "images/minigames/ui_minigames/";
constexpr const char* kInterface = "images/interface/";
constexpr const char* kInterstitial = "minigame_game_over_interstitial";
constexpr ui::Rgb kTeal{54, 143, 153};

constexpr minigame_scene::Kit mini{kPrefix, kImages};

// The shade under a dialog: it swallows every touch.
void shade(lib_object::LibObject& d) {
  const auto b = minigame_scene::screen_bounds();
  auto bg = ui::new_image(std::string(kUi) + "ui_mg_bg.png", b.W, 360, &d);
  bg->name = "ui_mg_bg";
  bg->alpha = 0.5;
  bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
  window_edges::cover_view(bg);
}

// A dialog stands at the view's middle, and stays there after each change of the window's shape.
void stand_at_middle(const std::shared_ptr<lib_object::LibObject>& d) {
  const auto b = minigame_scene::screen_bounds();
  d->x = b.cx;
  d->y = b.cy;
  window_edges::keep_at_middle(d, {d});
}

// A button that takes the focus when a touch begins on it and hands itself on when the touch
// ends or is cancelled with the focus held, while `enabled()` says so.
void focus_button(const NodePtr& b, std::function<bool()> enabled, std::function<void(const NodePtr&)> pressed) {
  std::weak_ptr<engine::display::Node> wb = b;
  auto held = std::make_shared<bool>(false);
  b->add_touch_listener([wb, enabled, pressed, held](const engine::TouchEvent& e) {
    auto button = wb.lock();
    if (!button) return true;
    if (e.phase == engine::TouchPhase::began) {
      if (!enabled()) return true;
      *held = button->set_focus(e.id) || true;
    } else if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && *held) {
      *held = false;
      button->release_focus(e.id);
      if (enabled()) pressed(button);
    }
    return true;
  });
}

}  // namespace

// ---- the settings file ----

Settings read_settings_file() {
  const auto doc = utils::loadTable(kFile);
  ReadSettings r = read_settings(doc ? *doc : Json());
  if (!doc) {
    mini.debug("no readable " + std::string(kFile) + ": the defaults are used");
    r.repaired.clear();
  } else if (!r.repaired.empty()) {
    std::string fields;
    for (const auto& f : r.repaired) fields += (fields.empty() ? "" : ", ") + f;
    engine::log::always(kPrefix, std::string(kFile) + ": " + fields + " not of its shape, taken from the defaults");
  }
  if (!doc || !r.repaired.empty())
    if (!utils::saveTable(r.settings.to_json(), kFile))
      engine::log::always(kPrefix, std::string(kFile) + " cannot be written; the set-up is kept for this visit only");
  return r.settings;
}

void MinigameLudo::write_settings(const Settings& s) {
  if (!utils::saveTable(s.to_json(), kFile))
    engine::log::always(kPrefix, std::string(kFile) + " cannot be written; the set-up is kept for this visit only");
}

// ---- the set-up dialog ----

void SetupDialog::set_players(int seat) {
  if (seat >= 1 && seat <= kSeats) {
    int& t = settings.players[seat - 1];
    t = t % 3 + 1;
  }
  static const char* icons[] = {"human_ludo.png", "cpu_ludo.png", "none_ludo.png"};
  for (int s = 1; s <= kSeats; ++s)
    if (auto icon = std::dynamic_pointer_cast<engine::display::Image>(items["type_" + std::to_string(s)]))
      icon->file = std::string(kImages) + icons[std::clamp(settings.players[s - 1], 1, 3) - 1];
  play_enabled = std::find(settings.players.begin(), settings.players.end(), kPerson) != settings.players.end();
  if (auto play = items["button_play"]) play->set_effect(play_enabled ? "" : "filter.grayscale");
}

void SetupDialog::set_difficulty(int number) {
  if (number < 1 || number > 3) number = 4;
  static const double stops[] = {0, 33, 66, 100};
  if (slider_value) slider_value(stops[number - 1]);
  settings.difficulty = number;
}

void SetupDialog::update() {
  set_players();
  set_difficulty(settings.difficulty);
}

void MinigameLudo::open_setup() {
  destroy_item("dialog");
  auto d = std::make_shared<SetupDialog>();
  d->name = "dialog";
  d->settings = rules.settings;
  stand_at_middle(d);
  shade(*d);
  ui::new_box(d.get(), 225, 260, 0, 0);
  auto title = ui::new_text(ui::lang("mng_setup"), 14, kTeal, d.get(), 0, -105);
  title->name = "mng_setup";
  std::weak_ptr<SetupDialog> wd = d;
  auto enabled = [wd] {
    auto dd = wd.lock();
    return dd && !dd->destroyed() && dd->enabled;
  };
  // The players.
  ui::new_box(d.get(), 188, 70, 0, -50);
  auto players = ui::new_text(ui::lang("mng_players"), 8, kTeal, d.get(), -86, -76);
  players->align = engine::display::TextAlign::left;
  players->anchor_x = 0;
  static const char* seats[] = {"blue_button_ludo.png", "red_button_ludo.png", "yellow_button_ludo.png",
                                "purple_button_ludo.png"};
  for (int s = 1; s <= kSeats; ++s) {
    const double sx = -60 + (s - 1) * 40;
    auto seat = ui::new_image(std::string(kImages) + seats[s - 1], 30, 30, d.get(), sx, -45);
    seat->name = "seat_" + std::to_string(s);
    auto icon = std::make_shared<engine::display::Image>(std::string(kImages) + "human_ludo.png", 30, 30);
    icon->name = "type_" + std::to_string(s);
    icon->x = sx;
    icon->y = -45;
    d->insert(icon);
    d->items[icon->name] = icon;
    seat->add_touch_listener([wd, s, enabled](const engine::TouchEvent& e) {
      auto dd = wd.lock();
      if (!dd || !enabled() || e.phase != engine::TouchPhase::began) return true;
      dd->set_players(s);
      ui_effects::BounceParams p;
      p.scales = {1.1, 1};
      p.times = {75, 75};
      ui_effects::bounce(dd->items["type_" + std::to_string(s)], p);
      return true;
    });
  }
  // The figures per player.
  ui::new_box(d.get(), 188, 68, 0, 27);
  auto figures = ui::new_text(ui::lang("mng_num_of_coins"), 8, kTeal, d.get(), -86, 2);
  figures->align = engine::display::TextAlign::left;
  figures->anchor_x = 0;
  for (int n = 1; n <= 4; ++n) {
    const double nx = -78 + (n - 1) * 52;
    auto number = ui::new_text(std::to_string(n), 14, kTeal, d.get(), nx, 18);
    number->name = "number_" + std::to_string(n);
    auto area = std::make_shared<engine::display::Rect>(50, 65);
    area->name = "figures_" + std::to_string(n);
    area->x = nx;
    area->y = 27;
    area->fill = {0, 0, 0, 0};  // shown but clear, so it has its bounds for a scripted tap
    area->add_touch_listener([wd, n, enabled](const engine::TouchEvent& e) {
      auto dd = wd.lock();
      if (dd && enabled() && dd->slider_enabled && e.phase == engine::TouchPhase::began) dd->set_difficulty(n);
      return true;
    });
    d->insert(area);
    auto marker = ui::new_image(std::string(kInterface) + "ui_slider_marker.png", 7, 15, d.get(), -77 + (n - 1) * 154.0 / 3, 44);
    marker->name = "slider_marker_" + std::to_string(n);
  }
  ui::SetupSlider parts = ui::setup_slider(100);
  engine::widgets::SliderOptions o = parts.options;
  o.listener = [wd, enabled](const engine::widgets::SliderEvent& e) {
    auto dd = wd.lock();
    if (!dd) return;
    if (!enabled() || !dd->slider_enabled) {
      dd->set_difficulty(dd->settings.difficulty);
      return;
    }
    // A touch on the track is a release where it lands; letting the handle go snaps it.
    if (e.phase == "ended" || e.phase == "began") dd->set_difficulty(figures_for_slider(e.value));
  };
  auto slider = engine::widgets::Slider::make(engine::widgets::Context(rt(), lib_object::tweens()), o);
  slider->name = "slider";
  slider->x = -85;
  slider->y = 44;
  d->insert(slider);
  d->items["slider"] = slider;
  d->slider = slider;
  std::weak_ptr<engine::widgets::Slider> ws = slider;
  d->slider_value = [ws](double v) {
    if (auto s = ws.lock()) s->set_value(static_cast<int>(v));
  };
  // Home and play.
  auto make_button = [&](const std::string& key, const std::string& file, double bx) {
    auto button = ui::new_image(std::string(kUi) + file, 45, 45, d.get(), bx, 95);
    button->name = key;
    d->items[key] = button;
    focus_button(
        button,
        [wd, key] {
          auto dd = wd.lock();
          return dd && !dd->destroyed() && dd->enabled && (key != "button_play" || dd->play_enabled);
        },
        [wd](const NodePtr& pressed) {
          auto dd = wd.lock();
          if (!dd) return;
          dd->enabled = false;
          if (dd->callback) dd->callback(pressed->name, dd->settings);
        });
  };
  make_button("button_home", "ui_mg_button_home.png", -33);
  make_button("button_play", "ui_mg_button_play.png", 33);
  d->callback = guard([this](const std::string& button, const Settings& copy) {
    NodePtr target;
    if (auto it = items.find("dialog"); it != items.end())
      if (auto dd = std::dynamic_pointer_cast<lib_object::LibObject>(it->second)) target = dd->items[button];
    button_handler(button, false, target, copy);
  });
  d->update();
  layers["interface"]->insert(d);
  items["dialog"] = d;
  game_mode = "options";
}

// ---- the ludo dialog ----

void LudoDialog::show_game_over_buttons(bool on) {
  cancel_timer("buttons");
  for (const char* key : {"button_home", "button_restart"}) {
    auto b = items[key];
    if (!b) continue;
    b->is_visible = on;
    if (!on) continue;
    b->x_scale = b->y_scale = 0.0001;
    ui_effects::BounceParams p;
    p.scales = {1.1, 0.95, 1};
    p.times = {100, 50, 50};
    ui_effects::bounce(b, p);
  }
  if (double_coins) {
    double_coins->is_visible = on;
    if (on) {
      auto drop = double_coins;
      // It shows under a finger that may still be tapping at the board: it starts a video, so
      // it waits out the spending guard from the moment it shows, as in every box.
      home_lib_interface::hold_taps(*drop);
      drop->alpha = 0;
      drop->x_scale = drop->y_scale = 3;
      ui_effects::BounceParams p;
      p.name = "drop";
      p.times = {150, 150, 140, 130, 120, 60};
      p.scales_x = {1.04, 1 / 1.035, 1.03, 1 / 1.025, 1.02, 1};
      p.scales_y = {1 / 1.04, 1.035, 1 / 1.03, 1.025, 1 / 1.02, 1};
      p.step_callbacks = {[] { sounds::play_sound("double_coins_drop"); }};
      ui_effects::bounce(drop, p);
      transitions.set("double_coins_alpha", lib_object::tweens().to(drop, {{"alpha", 1}}, engine::tween::Params(150)));
    }
  }
  if (block_back) block_back(!on);
}

void LudoDialog::destroy() {
  if (destroyed()) return;
  auto& bus = rt().bus();
  if (video_listener) bus.remove(video_listener);
  if (close_listener) bus.remove(close_listener);
  video_listener = close_listener = 0;
  block_back = nullptr;
  LibObject::destroy();
}

void MinigameLudo::open_pause_dialog() {
  destroy_item("dialog");
  auto d = std::make_shared<LudoDialog>();
  d->name = "dialog";
  stand_at_middle(d);
  shade(*d);
  const double h = 156, top = -h / 2;
  ui::new_box(d.get(), 225, h, 0, 0);
  ui::new_text(ui::lang("mng_game_paused"), 14, kTeal, d.get(), 0, top + 25)->name = "mng_game_paused";
  ui::new_image(std::string(kUi) + "ui_mg_line.png", 155, 1, d.get(), 0, top + 47);
  auto question = ui::new_text(ui::lang("mng_quit_question"), 12, kTeal, d.get(), 0, top + 72);
  question->name = "mng_quit_question";
  utils::set_max_width(*question, 180);
  std::weak_ptr<LudoDialog> wd = d;
  auto enabled = [wd] {
    auto dd = wd.lock();
    return dd && !dd->destroyed() && dd->enabled;
  };
  auto pressed = [wd](const NodePtr& button) {
    auto dd = wd.lock();
    if (!dd) return;
    dd->enabled = false;
    if (dd->callback) dd->callback(button->name, button);
  };
  auto close = ui::new_image(std::string(kUi) + "ui_mg_cancel.png", 27, 27, d.get(), 112.5, top);
  close->name = "button_resume";
  focus_button(close, enabled, pressed);
  auto tick = ui::new_image(std::string(kInterface) + "button_tick_45_unactive.png", 45, 45, d.get(), 35, top + 119);
  tick->name = "button_end_game";
  focus_button(tick, enabled, pressed);
  auto cross = ui::new_image(std::string(kInterface) + "button_x_45_unactive.png", 45, 45, d.get(), -35, top + 119);
  cross->name = "button_resume";
  focus_button(cross, enabled, pressed);
  d->callback = guard([this](const std::string& button, const NodePtr& target) { button_handler(button, false, target); });
  layers["interface"]->insert(d);
  items["dialog"] = d;
}

void MinigameLudo::show_game_over() {
  game_mode = "game_over_shown";
  coins = ranking_coins(rules.winners, rules.difficulty_count);
  sound("mng_over");
  open_game_over_dialog();
}

void MinigameLudo::open_game_over_dialog() {
  destroy_item("dialog");
  auto d = std::make_shared<LudoDialog>();
  d->name = "dialog";
  d->game_over = true;
  stand_at_middle(d);
  shade(*d);
  const std::string double_hook = constants::text("rv_name_double_coins_minigame", "double_coins_minigame");
  auto ads = globals().lib_ads;
  const bool offer = utils::is_true(globals().session, "show_video") && ads && ads->is_video_ready(double_hook);
  const bool ranked = !rules.winners.empty();
  const double h = (ranked ? 255 : 195) + (offer ? 41 : 0), top = -h / 2;
  ui::new_box(d.get(), 225, h, 0, 0);
  ui::new_text(ui::lang("mng_game_over"), 14, kTeal, d.get(), 0, top + 25)->name = "mng_game_over";
  ui::new_image(std::string(kUi) + "ui_mg_line.png", 155, 1, d.get(), 0, top + 47);
  double y = top + 67;
  ui::new_text(ui::lang("mng_you_earned"), 12, kTeal, d.get(), 0, y)->name = "mng_you_earned";
  y += 25;
  auto amount = ui::new_text(ui::number(coins), 23, {85, 31, 31}, d.get(), 10, y);
  amount->name = "coins_amount";
  amount->props["last_coins"] = coins;
  auto coin = ui::new_image(std::string(kInterface) + "ui_mg_big_coins.png", 20, 20, d.get());
  coin->name = "coins_icon";
  auto place_coin = [coin, amount] {
    coin->x = amount->x - amount->width() / 2 - 15;
    coin->y = amount->y;
  };
  place_coin();
  if (offer) {
    home_lib_interface::DoubleCoinsParams dp;
    dp.x = 0;
    dp.y = y + 48;
    dp.group = d;
    dp.coins_text = amount;
    dp.emitter_x = 0;
    dp.emitter_y = y - 15;
    dp.ui_fix_callback = place_coin;
    dp.video = double_hook;
    dp.spender = home_lib_interface::Spender::ludo_double;
    auto button = home_lib_interface::new_double_coins_button(std::move(dp));
    button->name = "double_coins_button";
    d->double_coins = button;
    std::weak_ptr<home_lib_interface::DoubleCoinsButton> wb = button;
    d->video_listener = rt().bus().add("rewarded_video_event", [wb](Json& e) {
      auto bb = wb.lock();
      if (bb && !bb->destroyed() && e.value("action", "") == "playback_ended")
        bb->double_game_coins(utils::is_true(e, "success"));
    });
    y += 41;
  }
  y += 30;
  ui::new_image(std::string(kUi) + "ui_mg_line.png", 155, 1, d.get(), 0, y);
  if (ranked) {
    y += 15;
    for (std::size_t i = 0; i < rules.winners.size(); ++i) {
      const Seat& seat = rules.board_of().seat(rules.winners[i].position);
      auto swatch = std::make_shared<engine::display::Rect>(30, 15, 3);
      swatch->name = "rank_" + std::to_string(i + 1);
      swatch->fill = {float(seat.rgb[0] / 255.0), float(seat.rgb[1] / 255.0), float(seat.rgb[2] / 255.0), 1};
      swatch->x = 15;
      swatch->y = y + 20.0 * i;
      d->insert(swatch);
      ui::new_text(std::to_string(i + 1) + ".", 12, kTeal, d.get(), -15, y + 20.0 * i);
    }
    y += 20.0 * (rules.winners.size() - 1) + 10;
  }
  y += 30;
  std::weak_ptr<LudoDialog> wd = d;
  auto enabled = [wd] {
    auto dd = wd.lock();
    return dd && !dd->destroyed() && dd->enabled;
  };
  auto pressed = [wd](const NodePtr& button) {
    auto dd = wd.lock();
    if (!dd) return;
    dd->enabled = false;
    if (dd->callback) dd->callback(button->name, button);
  };
  for (auto [key, file, bx] : {std::tuple{"button_home", "ui_mg_button_home.png", -35.0},
                               std::tuple{"button_restart", "ui_mg_button_restart.png", 35.0}}) {
    auto button = ui::new_image(std::string(kUi) + file, 45, 45, d.get(), bx, std::min(y, h / 2 - 10));
    button->name = key;
    d->items[key] = button;
    focus_button(button, enabled, pressed);
  }
  d->callback = guard([this](const std::string& button, const NodePtr& target) { button_handler(button, false, target); });
  d->block_back = guard([this](bool on) { back_button_disabled = on; });
  layers["interface"]->insert(d);
  items["dialog"] = d;
  home_lib_interface::hold_taps(*d);  // its double-coins offer waits the box's opening rest

  // The pay-out and its reports.
  if (coins > 0) {
    lib_stats::Change change;
    lib_stats::inc_stats_data("coins", coins, true);
    if (!change.commit()) coins = 0;  // not stored: nothing was earned
    if (auto gn = globals().gamenetworks; gn && coins > 0) {
      gn->increment_achievement("achievement_millionaire", coins);
      gn->submit_event("event_earn_coins", coins);
    }
  }
  rt().bus().post("daily_challenge", Json{{"task", "minigame_end"},
                                          {"score", 0},
                                          {"is_hiscore", false},
                                          {"earned", coins},
                                          {"minigame_name", kScene}});
  // The interstitial: the buttons wait for it (2000 ms at most).
  d->close_listener = rt().bus().add("interstitialClose", [wd](Json&) {
    if (auto dd = wd.lock(); dd && !dd->destroyed()) dd->show_game_over_buttons(true);
  });
  if (ads && ads->check_will_show_interstitial(kInterstitial)) {
    utils::logEvent("minigames_ads", Json{{"kind", "interstitial"},
                                          {"location", "game_over"},
                                          {"scene_name", Json{{"value", kScene}, {"kind", "string"}}}});
    d->show_game_over_buttons(false);
    d->timers.set("ad", lib_object::timers().after(1000, d->guard([](const engine::TimerEvent&) {
                                                      if (auto& a = globals().lib_ads) a->show_interstitial(kInterstitial, false);
                                                    })));
    d->timers.set("buttons", lib_object::timers().after(2000, d->guard([wd](const engine::TimerEvent&) {
                                                           if (auto dd = wd.lock()) dd->show_game_over_buttons(true);
                                                         })));
    if (!utils::is_true(globals().zerilo_settings, "showAds")) rt().bus().post("interstitialClose", Json::object());
  } else {
    // No interstitial: the buttons stand from the start.
    if (d->double_coins) d->double_coins->is_visible = true;
    back_button_disabled = false;
  }
}

// ---- the one button handler ----

void MinigameLudo::button_handler(const std::string& name, bool no_bounce, const NodePtr& button,
                                  const std::optional<Settings>& chosen) {
  sound("button_sound");
  mini.debug("button " + name);
  if (no_bounce || !button) {
    act(name, chosen);
    return;
  }
  ui_effects::BounceParams p;
  p.scales = {0.9, 1.1, 1};
  p.times = {80, 70, 60};
  p.callback = guard([this, name, chosen] { act(name, chosen); });
  ui_effects::bounce(button, p);
}

void MinigameLudo::act(const std::string& name, const std::optional<Settings>& chosen) {
  auto minigame = [](bool start) { rt().bus().post("minigame", Json{{"which", kScene}, {"start", start}}); };
  if (name == "button_play") {
    Settings s = chosen.value_or(rules.settings);
    rules.settings = s;
    write_settings(s);
    game_mode = "game";
    start();
    minigame(true);
  } else if (name == "button_resume") {
    game_mode = "game";
    pause_callback(false);
    minigame(true);
  } else if (name == "button_end_game") {
    utils::logEvent("minigame_exit", Json{{"scene_name", kScene}});
    destroy_item("dialog");
    rules.game_over = true;
    add_can_move(false);
    show_game_over();
    return;
  } else if (name == "button_pause") {
    if (game_mode == "game") {
      game_mode = "pause";
      open_pause_dialog();
      pause_callback(true);
    }
    minigame(false);
    return;
  } else if (name == "button_restart") {
    minigame_scene::restart_game(std::static_pointer_cast<lib_object::LibObject>(shared_from_this()));
  } else if (name == "button_home") {
    const bool from_game_over = game_mode == "game_over_shown";
    if (on_leave) on_leave();
    minigame_scene::leave_to_return_scene(kScene, from_game_over);
    minigame(false);
    return;
  }
  // A dialog still open hands over its buttons again, or goes once play resumes.
  auto it = items.find("dialog");
  if (it == items.end() || !it->second) return;
  if (name == "button_play" || name == "button_resume") {
    destroy_item("dialog");
    return;
  }
  if (auto s = std::dynamic_pointer_cast<SetupDialog>(it->second)) s->enabled = true;
  if (auto l = std::dynamic_pointer_cast<LudoDialog>(it->second)) l->enabled = true;
}

}  // namespace game::minigame_ludo
