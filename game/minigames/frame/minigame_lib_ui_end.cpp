// The end of a mini-game: the continue-or-game-over decision, the best scores in scores.dat,
// the reward and its reports, the game-over panel with the medal and the star burst, the
// interstitial wait for the buttons, and leaving or restarting the game.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/display/stage.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/minigame_lib_ui_internal.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"

namespace game::minigame_lib_ui {

using namespace detail;

namespace {

// The same name goes to the readiness check and to the show call in open_game_over_panel, so both
// ask about one placement.
constexpr const char* k_interstitial_hook = "minigame_game_over_interstitial";

int digit_count(double v) { return v <= 0 ? 1 : std::max(1, int(std::floor(std::log10(v))) + 1); }
// Halves go towards plus infinity, so 13.5 becomes 14 and -2.5 becomes -2, where std::round would
// give -3.
double round_half_up(double v) { return std::floor(v + 0.5); }

// How long the game-over panel waits over a screen dimmed already: a few frames, for the
// renderer to make its texts ahead of its first frame.
constexpr double k_ready_ms = 100;

bool videos_allowed() { return utils::is_true(globals().session, "show_video"); }

// Null when there is no stage or it is of another type, so a caller must test the result.
std::shared_ptr<engine::display::Stage> stage() {
  return std::dynamic_pointer_cast<engine::display::Stage>(globals().stage);
}

// A line of two texts: the label starting at -w and the value ending at +w.
void stat_line(engine::display::Group* panel, double cx, double y, const std::string& label, double value,
               const std::string& name) {
  auto g = new_group(name, panel, cx, y);
  auto l = new_text(label, 12, k_teal, g.get());
  auto v = new_text(number(value), 12, k_teal, g.get());
  v->name = name + "_value";
  // Half the width of the line, at least 65 so that short lines share the same edges. A long label
  // or value spreads it: a label 100 wide with the value 250 gives 65 + 4 * 3 = 77.
  const double w = std::max(65.0, 0.65 * l->width() + 4 * digit_count(value));
  l->align = engine::display::TextAlign::left;
  l->anchor_x = 0;
  l->x = -w;
  v->align = engine::display::TextAlign::right;
  v->anchor_x = 1;
  v->x = w;
}

}  // namespace

// ---- the decision ----

void MinigameUi::death_controller(bool finished, const std::optional<std::string>& title) {
  if (destroyed()) return;
  // Kept for the panel, which reads it twice: as the heading, and as the sign of a win when it
  // picks the result text.
  end_title = title;
  bool offer = false;
  if (!finished && row_.can_continue) {
    auto& s = state();
    const bool diamonds = lib_stats::stat("diamonds", true) >= s.continue_price;
    const bool video = video_on_offer();
    // The reason is worked out for the report and has no part in the decision. The first cause
    // that fits is the one named, and the last branch may use lib_ads because the second has
    // already ruled out null.
    if (!video) {
      std::string reason;
      if (s.videos_watched >= max_continue_videos)
        reason = "max_videos_reached";
      else if (!globals().lib_ads)
        reason = "not_initialized";
      else if (!videos_allowed() || !constants::flag("rv_continue_minigame_enabled", true))
        reason = "videos_disabled";
      else
        reason = globals().lib_ads->video_not_ready_reason(
            constants::text("rv_name_continue_minigame", "minigame_game_over_video"));
      log_event("rewarded_video_continue_minigame",
                Json{{"continue_minigame_kind", "not_shown"}, {"continue_minigame_video", reason}});
    }
    // Either way of paying is enough for an offer; with neither, the game ends at once.
    offer = diamonds || video;
  }
  if (offer)
    continue_play();
  else
    game_over();
  // Posted on both routes, so listeners hear that play has stopped while the continue offer is
  // still open too.
  globals().rt->bus().post("minigame", Json{{"which", scene_name}, {"start", false}});
}

// ---- game over ----

void MinigameUi::game_over() {
  // One game over per object: a late clock end or a second route never pays twice.
  if (destroyed() || game_over_ran_) return;
  game_over_ran_ = true;
  if (auto st = stage()) st->release_focus(0);
  if (constants::flag("rv_continue_minigame_enabled", true)) listen_continue_video(false);
  const double score = score_pill.last_score;
  current_state = "game_over";
  // The back key waits for the panel's buttons (their reveal enables it again).
  back_button_disabled = true;

  // Saving comes before the panel is built: the panel shows the reward and the result worked out
  // here, and the reward is already paid while the screen dims.
  const Saved saved = save_score();
  const bool new_best = saved.new_best;
  const double reward = saved.reward;

  game_over_panel = top_group("game_over_panel");
  if (main_ui) main_ui->is_visible = false;

  // The stored value was read before this save, so the higher of the two is the best as it now
  // stands: 120 stored and 119 scored shows 120. A first game has nothing stored and shows its own
  // score.
  const double best = std::max(score, saved.stored.value_or(0));
  // The panel is built now and kept hidden while the screen dims, its texts made by the
  // renderer a few a frame; the dim's end shows it. Over a screen dimmed already (after the
  // continue offer) the dim holds still for those few frames.
  build_game_over_panel(score, best, new_best, reward);
  game_over_panel->is_visible = false;
  game_over_panel->ready_ahead = true;
  auto open = guard([this, new_best, reward] { open_game_over_panel(new_best, reward); });
  // An earlier fade of the same node is stopped first, or two tweens would drive one alpha.
  cancel_transition("full_bg");
  if (!full_bg->is_visible) {
    full_bg->is_visible = true;
    full_bg->alpha = 0;
    engine::tween::Params p(350);
    p.on_complete = open;
    transitions.set("full_bg", lib_object::tweens().to(full_bg, {{"alpha", 0.5}}, p));
  } else {
    // This tween serves as a timer: even if the alpha stands at 0.5 already, its completion is
    // what opens the panel.
    engine::tween::Params p(k_ready_ms);
    p.on_complete = open;
    transitions.set("full_bg", lib_object::tweens().to(full_bg, {{"alpha", 0.5}}, p));
  }
}

// Builds the whole panel under game_over_panel without showing it. The buttons are made hidden and
// filed in end_buttons_ and double_coins_, where show_game_over_buttons finds them later. The
// positions come from the frame's centre.
void MinigameUi::build_game_over_panel(double score, double best, bool new_best, double reward) {
  const Frame& f = state().frame;
  const double cx = f.cx, cy = f.cy;
  auto* panel = game_over_panel.get();
  // The double-coins offer: videos allowed, its video ready, a reward above 0 paid in coins.
  const std::string double_hook = constants::text("rv_name_double_coins_minigame", "double_coins_minigame");
  auto ads_now = globals().lib_ads;
  const bool offer = videos_allowed() && ads_now && ads_now->is_video_ready(double_hook) && reward > 0 && !row_.milking;
  // The offer makes the box 41 taller. Everything above the double-coins button moves up by e and
  // everything below moves down by e, which opens 40 units for it: the button row, for one, goes
  // from cy + 90 to cy + 110.
  const double e = offer ? 20 : 0;
  new_box(panel, 235, offer ? 300 : 259, cx, cy);
  auto t = new_text(end_title.value_or(lang("mng_game_over")), 14, k_teal, panel, cx, cy - 103 - e);
  t->name = "game_over_title";
  new_image(std::string(k_ui) + "ui_mg_line.png", 155, 1, panel, cx, cy - 82 - e);
  auto earned = new_group("earned_group", panel, cx, cy - 65 - e);
  auto label = new_text(lang("mng_you_earned"), 12, k_teal, earned.get());
  earned_amount = new_text(number(reward), 23, k_dark_red, earned.get(), 12.5, 22);
  earned_amount->name = "earned_amount";
  earned_amount->props["last_coins"] = reward;
  const Json& entry = globals().curr_lang.value("mng_you_earned", Json::object());
  // A language can ask for the amount to come before the label. The label then moves down by 25
  // and the amount goes up from 22 to 4, which swaps the two lines.
  if (utils::is_true(entry, "swap_texts")) {
    label->y += 25;
    earned_amount->y -= 18;
  }
  NodePtr icon = row_.milking ? new_image(std::string(k_interface) + "ui_egg_icon.png", 18, 22, earned.get())
                              : new_image(std::string(k_interface) + "ui_mg_big_coins.png", 20, 20, earned.get());
  icon->name = "earned_icon";
  // Puts the icon 15 to the left of the amount's left edge. It is a function because the
  // double-coins button gets it as its fix-up callback: a doubled amount can be wider, as when 95
  // becomes 190. The pointers are captured by copy, so it still works after this method returns.
  auto place_icon = [icon, amount = earned_amount] {
    icon->x = amount->x - amount->width() / 2 - 15;
    icon->y = amount->y + 0.5;
  };
  place_icon();
  if (offer) {
    home_lib_interface::DoubleCoinsParams dp;
    dp.x = cx;
    dp.y = cy - 15;
    dp.group = game_over_panel;
    dp.coins_text = earned_amount;
    dp.emitter_x = cx;
    dp.emitter_y = earned->y + 15;
    dp.ui_fix_callback = place_icon;
    dp.video = double_hook;
    dp.spender = home_lib_interface::Spender::game_over_double;
    auto button = home_lib_interface::new_double_coins_button(std::move(dp));
    button->is_visible = false;  // it drops in with the other buttons
    double_coins_ = button;
  }
  // A new best goes before a win, and a win is known by its title, not by the finished flag. Golf
  // ending with a title at 40 against a best of 500 therefore says "mng_you_win", and 500 or more
  // would say "mng_new_hiscore".
  const std::string result = new_best ? "mng_new_hiscore" : (end_title ? "mng_you_win" : "mng_try_again");
  result_text = new_text(lang(result), 14, k_amber, panel, cx, cy - 4 + e);
  result_text->name = "result_text";
  // The key stays beside the translated text, so the outcome can be read whatever the language.
  result_text->props["key"] = result;
  new_image(std::string(k_ui) + "ui_mg_line.png", 155, 1, panel, cx, cy + 15 + e);
  stat_line(panel, cx, cy + 25 + e, lang("mng_hiscore"), best, "best_line");
  stat_line(panel, cx, cy + 39 + e, lang("mng_score"), score, "score_line");
  if (row_.show_level) stat_line(panel, cx, cy + 53 + e, lang("mng_round"), level, "round_line");

  const double by = cy + 90 + e;
  auto home = add_button(std::string(k_ui) + "ui_mg_button_home.png", 45, 45, cx - 35, by, "home", panel);
  home->is_visible = false;
  // A button that a game lacks has no entry in the map, and the loops that show the buttons skip a
  // missing key.
  end_buttons_["home"] = home;
  NodePtr restart;
  if (row_.can_restart) {
    restart = add_button(std::string(k_ui) + "ui_mg_button_restart.png", 45, 45, cx + 35, by, "restart", panel,
                         "game_over");
    restart->is_visible = false;
    end_buttons_["restart"] = restart;
  } else {
    // With no restart the home button stands alone in the middle.
    home->x = cx;
  }
  const Json& cfg = globals().zerilo_settings;
  if (globals().gamenetworks && row_.has_leaderboards && utils::is_true(globals().session, "gpgs") &&
      utils::is_true(cfg, "game_services_enabled") && !utils::is_true(cfg, "local_game_services")) {
    auto lb = add_button(std::string(k_ui) + "ui_g_leaderboards_big.png", 45, 45, cx, by, "leaderboards", panel);
    lb->is_visible = false;
    end_buttons_["leaderboards"] = lb;
    // With three buttons the leaderboards button keeps the middle and the others move out from 35
    // to 70 on each side. With two they stand 35 to each side of the centre.
    if (restart) {
      home->x = cx - 70;
      restart->x = cx + 70;
    } else {
      home->x = cx - 35;
      lb->x = cx + 35;
    }
  }
}

// Runs when the dim ends. It shows the panel and its sounds, then settles when the buttons appear:
// at once, or after an interstitial.
void MinigameUi::open_game_over_panel(bool new_best, double reward) {
  game_over_panel->is_visible = true;
  const Json& cfg = globals().zerilo_settings;
  if (new_best) {
    // Stored here and called by show_game_over_buttons, so the medal waits for the buttons and
    // does not start behind an interstitial.
    highscore_callback = guard([this] { show_medal(); });
    sounds::bgMusic(state().mng_bg_sound, 10000);
    play("mng_stars");
  } else {
    sounds::bgMusic(state().mng_bg_sound, 4000);
    play("mng_over");
  }
  if (reward > 0)
    timers.set("end_score", lib_object::timers().after(600, guard([](const engine::TimerEvent&) { play("mng_end_score"); })));

  auto ads = globals().lib_ads;
  // One shown just before rules out another here; otherwise the ad library decides whether one is
  // due.
  const bool will = !interstitial_just_shown && ads && ads->check_will_show_interstitial(k_interstitial_hook);
  if (will) {
    back_button_disabled = true;
    show_game_over_buttons(false);
    timers.set("show_interstitial", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
                 if (auto a = globals().lib_ads) a->show_interstitial(k_interstitial_hook, false);
                 log_event("minigames_ads", Json{{"kind", "interstitial"}, {"location", "game_over"}}, scene_name);
               })));
    // The fallback for an interstitial whose close event never comes: six seconds after the panel
    // opens the buttons appear anyway. When the close event comes first, showing the buttons
    // cancels this timer.
    timers.set("show_game_over_buttons", lib_object::timers().after(6000, guard([this](const engine::TimerEvent&) {
                 show_game_over_buttons(true);
               })));
    // With ads switched off the buttons need not wait for the fallback, so the close event is
    // posted right away.
    if (!utils::is_true(cfg, "showAds")) globals().rt->bus().post("interstitialClose", Json::object());
  } else {
    // With no interstitial due the same event brings the buttons, so both cases go through the
    // listener in listen_bus. That listener ignores the event while end_buttons_ is empty, which
    // is why the panel must be built before this.
    globals().rt->bus().post("interstitialClose", Json::object());
  }
}

// Pays the reward and reports it. A milking game is paid in food 56 and skips the coin
// achievements and the analytics; the daily challenge hears of both kinds.
void MinigameUi::game_over_increase_stats(double reward, double score, std::optional<int> lvl, bool new_best) {
  if (row_.milking) {
    lib_stats::inc_food_qty(56, reward);
  } else {
    // The reward is stored at once, not with the next tick.
    lib_stats::Change change;
    lib_stats::inc_stats_data("coins", reward, true);
    if (auto gn = globals().gamenetworks) {
      gn->increment_achievement("achievement_millionaire", reward);
      gn->submit_event("event_earn_coins", reward);
    }
    // Seconds to one decimal, rounded again to whole seconds for the report: 12460 ms gives 12.5
    // and is reported as 13. A pause does not count, since resuming moves start_time on by its
    // length.
    const double play_time = std::round((now_ms() - start_time) / 100.0) / 10.0;
    log_event("minigames",
              Json{{"minigame_played", scene_name}, {"play_time", round_half_up(play_time)}, {"minigame_coins", reward}});
    // A stored level of zero or less is reported as 1.
    const double player_level = lib_stats::stat("level", true);
    // The score is reported to the nearest ten, halves up: 134 becomes 130 and 135 becomes 140.
    log_event("post_score", Json{{"level", player_level > 0 ? player_level : 1},
                                 {"character", scene_name},
                                 {"score", round_half_up(score / 10) * 10}});
  }
  // The level is null, not 0, for a game that shows no level.
  globals().rt->bus().post("daily_challenge", Json{{"task", "minigame_end"},
                                                   {"score", score},
                                                   {"level", lvl ? Json(*lvl) : Json()},
                                                   {"is_hiscore", new_best},
                                                   {"earned", reward},
                                                   {"minigame_name", scene_name}});
  // Kept for on_double_coins_result, which reports the reward after this call is long over.
  c_incr = reward;
}

// Steps shared by game over and a game's own save: the best score, the leaderboard, the reward.
MinigameUi::Saved MinigameUi::save_score() {
  Saved out;
  const double score = score_pill.last_score;
  // Read before the new best is written, so that stored holds the best from before this game.
  const Json scores = load_scores();
  if (scores.contains(scene_name)) out.stored = scores[scene_name].get<double>();
  // Equalling the best counts as a new one: 120 after 120 earns the medal again. A score of 0
  // never does, even in a first game, so it leaves no entry behind.
  out.new_best = score != 0 && (!out.stored || *out.stored <= score);
  // The best and the reward are stored as one change: a crash never keeps one without the other.
  lib_stats::Change change;
  if (out.new_best) lib_stats::set_best_score(scene_name, score);
  // Every score other than 0 is submitted, not just a new best.
  if (score != 0) submit_score_to_game_network(score, scene_name);
  // A game's own divisor takes the place of the common one when its settings row has it.
  const double divisor = row_.score_to_coins_override.value_or(get_score_to_coins());
  out.reward = score_to_coins(score, state().score_multiply, divisor);
  std::optional<int> lvl;
  if (row_.show_level) lvl = level;
  game_over_increase_stats(out.reward, score, lvl, out.new_best);
  change.commit();
  return out;
}

// Saving includes paying: the reward is added and reported as at a game over, but no panel opens
// and game_over_ran_ is left as it was.
void MinigameUi::force_save_score() { save_score(); }

// The settings are looked up by the name given, not taken from row_, so a name without settings or
// without a leaderboard sends nothing. The score goes out as a whole number.
void MinigameUi::submit_score_to_game_network(double score, const std::string& scene) {
  auto gn = globals().gamenetworks;
  const Settings* r = settings(scene);
  if (!gn || !r || !r->has_leaderboards) return;
  gn->submit_score(scene, std::round(score));
}

// ---- the buttons, the medal and the stars ----

void MinigameUi::show_game_over_buttons(bool show) {
  // Whichever comes first, the close event or the fallback, stops the fallback here; otherwise it
  // would run the entrance a second time.
  if (show) cancel_timer("show_game_over_buttons");
  double coins_delay = 0;
  // The medal starts first and lands about 650 ms later, so the double-coins button holds its
  // entrance back to 800 ms. Without a new best there is no delay.
  if (show && highscore_callback) {
    highscore_callback();
    coins_delay = 800;
  }
  for (const char* key : {"home", "restart", "leaderboards"}) {
    auto it = end_buttons_.find(key);
    if (it == end_buttons_.end()) continue;
    it->second->is_visible = show;
    if (!show) continue;
    // The button starts at almost no size and grows past full size to 1.1, back to 0.95 and then
    // to 1, in 200 ms altogether.
    it->second->x_scale = it->second->y_scale = 0.0001;
    ui_effects::BounceParams p;
    p.times = {100, 50, 50};
    p.scales = {1.1, 0.95, 1};
    ui_effects::bounce(it->second, p);
  }
  if (double_coins_) {
    double_coins_->is_visible = show;
    if (show) {
      auto drop = double_coins_;
      // It shows under a finger that may still be tapping at the game: it starts a video, so
      // it waits out the spending guard, faded, from the moment it shows.
      home_lib_interface::hold_taps(*drop);
      // The button falls in from three times its size while it fades in. In each step one axis is
      // stretched by the factor the other is squeezed by, so its area stays the same as it
      // wobbles; the six steps take 750 ms.
      auto enter = guard([this, drop] {
        drop->alpha = 0;
        drop->x_scale = drop->y_scale = 3;
        ui_effects::BounceParams p;
        p.name = "drop";
        p.times = {150, 150, 140, 130, 120, 60};
        p.scales_x = {1.04, 1 / 1.035, 1.03, 1 / 1.025, 1.02, 1};
        p.scales_y = {1 / 1.04, 1.035, 1 / 1.03, 1.025, 1 / 1.02, 1};
        p.step_callbacks = {[] { play("double_coins_drop"); }};
        ui_effects::bounce(drop, p);
        transitions.set("double_coins_alpha", lib_object::tweens().to(drop, {{"alpha", 1}},
                                                                      engine::tween::Params(150)));
      });
      if (coins_delay > 0)
        timers.set("double_coins_enter",
                   lib_object::timers().after(coins_delay, [enter](const engine::TimerEvent&) { enter(); }));
      else
        enter();
    }
  }
  // The back key follows the buttons: off while they are hidden, on as soon as they show.
  back_button_disabled = !show;
}

// A plainer reveal after a delay, for home and restart alone. It leaves the medal, the
// double-coins button and the back key as they are, and a new call replaces a reveal still
// waiting.
void MinigameUi::show_end_buttons(double delay_ms) {
  cancel_timer("show_buttons");
  timers.set("show_buttons", lib_object::timers().after(delay_ms, guard([this](const engine::TimerEvent&) {
               for (const char* key : {"home", "restart"}) {
                 auto it = end_buttons_.find(key);
                 if (it == end_buttons_.end()) continue;
                 it->second->is_visible = true;
                 it->second->x_scale = it->second->y_scale = 0.0001;
                 ui_effects::BounceParams p;
                 p.times = {100, 50, 50};
                 p.scales = {1.1, 0.95, 1};
                 ui_effects::bounce(it->second, p);
               }
             })));
}

// Can be called again: the old medal and both waiting timers go first, so there is one medal and
// one burst. The medal appears after 500 ms.
void MinigameUi::show_medal() {
  if (!game_over_panel) return;
  if (medal) {
    medal->remove_self();
    medal.reset();
  }
  cancel_timer("medal");
  cancel_timer("medal_sound");
  timers.set("medal", lib_object::timers().after(500, guard([this](const engine::TimerEvent&) {
               const Frame& f = state().frame;
               // The offset of 117.5 is half the box's width of 235, so the medal sits over its
               // right edge.
               medal = new_image(std::string(k_ui) + "ui_mg_medal.png", 68, 78, game_over_panel.get(), f.cx + 117.5,
                                 f.cy - 108);
               medal->name = "medal";
               medal->x_scale = medal->y_scale = 5;
               ui_effects::BounceParams p;
               p.times = {150, 50, 75, 75};
               p.scales = {0.875, 1.05, 0.95, 1};
               ui_effects::bounce(medal, p);
               // The sound and the stars come 150 ms after the medal, as the first step brings it
               // down from 5 to 0.875. While key events are blocked the medal appears without
               // them.
               if (!globals().KEY_EVENT_BLOCKED)
                 timers.set("medal_sound", lib_object::timers().after(150, guard([this](const engine::TimerEvent&) {
                              play("mng_medal");
                              init_star_particles();
                              engine::particles::Kit::global(*globals().rt).start("HiscoreStarEmmiter");
                            })));
             })));
}

// The particle kit is shared and can still hold the emitter from an earlier game, so each part is
// created only if missing. The position and the group are set every time, because they belong to
// the present frame and object.
void MinigameUi::init_star_particles() {
  auto& kit = engine::particles::Kit::global(*globals().rt);
  const Frame& f = state().frame;
  if (!kit.has_emitter("HiscoreStarEmmiter")) kit.create_emitter("HiscoreStarEmmiter", f.cx, f.bottom + 30);
  kit.set_position("HiscoreStarEmmiter", f.cx, f.bottom + 30);
  kit.set_group("HiscoreStarEmmiter", particles_group);
  // The type's line radius and fade-out delay come from the size of the frame at the moment it is
  // created.
  if (!kit.has_type("EndParticles")) {
    engine::particles::Settings s;
    s.images = {std::string(k_ui) + "particle_star.png"};
    s.width = 53;
    s.height = 50;
    s.alpha = 0.9;
    s.fade_in = 2;
    s.fade_out = -0.4;
    s.fade_out_delay = 6 * f.H - 750;
    s.scale = 0.5;
    s.scale_spread = 0.5;
    s.scale_cap = 1;
    s.grow = 0.1;
    s.shape = engine::particles::Shape::line;
    s.radius = f.W / 2;
    s.lifetime = 5000;
    s.speed = -100;
    s.speed_spread = 3;
    s.direction_spread = 360;
    s.blend = engine::display::BlendMode::add;
    s.remove_outside = false;
    kit.create_type("EndParticles", s);
  }
  // Attached once, so a later medal does not add a second stream of stars to the same emitter.
  if (!kit.has_attachment("HiscoreStarEmmiter", "EndParticles"))
    kit.attach("HiscoreStarEmmiter", "EndParticles", 20, 500, 0);
}

// ---- leaving and restarting ----

void MinigameUi::leave_to_return_scene() { minigame_scene::leave_to_return_scene(scene_name, true); }

// Hands over a shared pointer to this object, which keeps it alive during the call even if the
// scene drops its own. The object must already be owned by a shared pointer.
void MinigameUi::restart_game() {
  minigame_scene::restart_game(std::static_pointer_cast<lib_object::LibObject>(shared_from_this()));
}

// ---- listeners ----

void MinigameUi::listen_bus() {
  auto& bus = globals().rt->bus();
  // Earlier listeners go first, so calling this twice does not answer each event twice.
  unlisten_bus();
  // The listeners hold a weak pointer: a strong one would keep this object alive for as long as
  // they stay on the bus. Once it is gone the lock gives null and the event is ignored.
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  video_listener_ = bus.add("rewarded_video_event", [w](Json& e) {
    auto self = std::static_pointer_cast<MinigameUi>(w.lock());
    // The same event also serves the continue video and carries other actions such as a preload.
    // It counts here only at the end of a playback and once the double-coins button exists.
    if (!self || self->destroyed() || !self->double_coins_ || e.value("action", "") != "playback_ended") return;
    self->on_double_coins_result(utils::is_true(e, "success"));
  });
  interstitial_listener_ = bus.add("interstitialClose", [w](Json&) {
    auto self = std::static_pointer_cast<MinigameUi>(w.lock());
    // An interstitial that closes before the panel is built has no buttons to show.
    if (!self || self->destroyed() || self->end_buttons_.empty()) return;
    self->show_game_over_buttons(true);
  });
  window_listener_ = bus.add("window_resized", [w](Json&) {
    auto self = std::static_pointer_cast<MinigameUi>(w.lock());
    if (self && !self->destroyed()) self->follow_window();
  });
}

void MinigameUi::unlisten_bus() {
  auto& bus = globals().rt->bus();
  // An id of 0 means no listener. The ids are cleared afterwards, so a second call removes
  // nothing.
  if (video_listener_) bus.remove(video_listener_);
  if (interstitial_listener_) bus.remove(interstitial_listener_);
  if (window_listener_) bus.remove(window_listener_);
  video_listener_ = interstitial_listener_ = window_listener_ = 0;
}

void MinigameUi::on_double_coins_result(bool success) {
  // The button settles the payment itself and is told of a failed video too; the reports below do
  // not depend on the outcome.
  if (auto button = std::dynamic_pointer_cast<home_lib_interface::DoubleCoinsButton>(double_coins_))
    button->double_game_coins(success);
  // Reported at the end of every playback, watched or not.
  const double reward = c_incr;
  log_event("rewarded_video", Json{{"rewarded_video_reward", "Double coins"}});
  // The reward is the amount before doubling. The text rounds it up to a multiple of five, so 11
  // is reported as "15 coins" beside the exact number 11.
  log_event("rewarded_video_minigame", Json{{"double_coins_game", scene_name},
                                            {"coins_doubled_string", number(std::ceil(reward / 5) * 5) + " coins"},
                                            {"coins_doubled_number", reward}});
  log_event("minigames_ads", Json{{"kind", "video"}, {"location", "double_coins"}}, scene_name);
}

}  // namespace game::minigame_lib_ui
