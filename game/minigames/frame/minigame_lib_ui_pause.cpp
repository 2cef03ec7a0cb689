// Pause, the back key and the continue offer: the pause popup, the back key by state, the
// continue popup with its 4-second clock, paying with diamonds (and the buy-more dialog when
// they fall short), and the continue video with its thanks panel.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/minigame_lib_ui_internal.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_lib_ui {

using namespace detail;

namespace {

// The whole offer hangs on this length: each half of the dial gets 2000 ms of it, the pointer all
// 4000, and the sound's loop count is worked out from it, so a change here keeps the three in
// step.
constexpr double k_clock_ms = 4000;

std::string continue_video_name() { return constants::text("rv_name_continue_minigame", "minigame_game_over_video"); }
bool continue_videos_enabled() { return constants::flag("rv_continue_minigame_enabled", true); }
// Reads the balance anew at each call, so the popup's layout and the payment each work with the
// amount held at that moment.
double diamonds() { return lib_stats::stat("diamonds", true); }

std::string price_text(double price) { return " " + number(price) + " "; }

}  // namespace

// Drops a transition still stored under "full_bg" before setting the values; a fade left running
// would go on changing the alpha after this. The alpha is set on hiding too, so the next showing
// starts from 0.5.
void MinigameUi::show_dim(bool on) {
  cancel_transition("full_bg");
  full_bg->is_visible = on;
  full_bg->alpha = 0.5;
}

// ---- pause ----

void MinigameUi::build_pause_popup() {
  const Frame& f = state().frame;
  const double cx = f.cx, cy = f.cy;
  pause_popup = top_group("pause_popup");
  auto* g = pause_popup.get();
  new_box(g, 225, 156, cx, cy);
  new_text(lang("mng_game_paused"), 14, k_teal, g, cx, cy - 54)->name = "pause_title";
  new_image(std::string(k_ui) + "ui_mg_line.png", 155, 1, g, cx, cy - 31);
  auto q = new_text(lang("mng_quit_question"), 12, k_teal, g, cx, cy - 7);
  utils::set_max_width(*q, 180);
  // Placed 4 units inside the box's right and top edges: 225 / 2 - 4 = 108.5 across and 156 / 2 -
  // 4 = 74 up. It has the same name, "resume", as the x button below, so both mean staying in the
  // game.
  add_button(std::string(k_ui) + "ui_mg_cancel.png", 27, 27, cx + 225.0 / 2 - 4, cy - 74, "resume", g);
  add_button(std::string(k_interface) + "button_tick_45_unactive.png", 45, 45, cx + 35, cy + 40, "end_game", g,
             "pause");
  add_button(std::string(k_interface) + "button_x_45_unactive.png", 45, 45, cx - 35, cy + 40, "resume", g);
  pause_popup->is_visible = false;
}

// The popup is built at the first call and only shown or hidden after that. Pausing stores the
// time, stops the progress bar and posts `start` false on the bus; resuming undoes the same steps
// and posts `start` true.
void MinigameUi::game_paused(bool paused) {
  if (destroyed()) return;
  if (!pause_popup) build_pause_popup();
  auto& bus = globals().rt->bus();
  if (paused) {
    pause_start_time = now_ms();
    pause_popup->is_visible = true;
    show_dim(true);
    pause_progress_bar();
    current_state = "pause";
    bus.post("minigame", Json{{"which", scene_name}, {"start", false}});
  } else {
    // Moves the start forward by the length of the pause, so paused time doesn't count as played.
    // With a start at 1000, a pause at 5000 and a resume at 8000, the start becomes 4000 and the
    // elapsed time is still 4000. A resume with no stored pause leaves the start alone.
    if (pause_start_time) start_time += now_ms() - *pause_start_time;
    pause_start_time.reset();
    pause_popup->is_visible = false;
    show_dim(false);
    resume_progress_bar();
    current_state = "game";
    bus.post("minigame", Json{{"which", scene_name}, {"start", true}});
  }
}

// ---- the back key ----

bool MinigameUi::on_back_button(bool force) {
  // Every path returns true, also when nothing is done. `force` gets past `back_button_disabled`;
  // fix_continue_popup relies on it to end an offer that has nothing to sell, as continue_play has
  // already turned the key off.
  if (destroyed()) return true;
  if (back_button_disabled && !force) return true;
  auto hud = home_lib_interface::main_interface();
  auto* composer = globals().composer;
  const bool overlay_open = composer && !composer->overlay_name().empty();
  const bool popup_open = hud && hud->popup();
  if (current_state == "game") {
    // The callback runs on pausing and on resuming alike, each time before game_paused changes
    // `current_state`, so it still sees the old state.
    if (pause_callback) pause_callback();
    game_paused(true);
  } else if (current_state == "pause") {
    if (pause_callback) pause_callback();
    game_paused(false);
  } else if (current_state == "continue") {
    // Layers are closed from the top down: a HUD popup over the overlay first, then the overlay
    // through its own close button if there is one, and only then the overlay directly. One press
    // takes away one layer and leaves the offer itself standing.
    if (overlay_open) {
      if (popup_open) {
        home_lib_interface::onBackButtonPressed();
      } else if (hud && hud->items.count("button_close")) {
        hud->_button_handler(Json{{"name", "button_close"}});
      } else {
        composer->hide_overlay();
        if (hud) {
          hud->minigame_mode = true;
          hud->end_minigame_shop();
        }
      }
    } else if (popup_open) {
      home_lib_interface::onBackButtonPressed();
      // With the popup gone the offer goes on; false asks for the clock to continue from where it
      // was paused, not to start again.
      resume_clock(false);
    } else if (!game_over_panel) {
      if (thanks_panel && thanks_panel->is_visible && thanks_play) {
        // The thanks panel's play button gets a made-up touch at the middle of its bounds, began
        // and then ended, so the key takes the same path as a finger. Bounds from 100 to 145 give
        // 122.5.
        const auto b = thanks_play->content_bounds();
        engine::TouchEvent e;
        e.x = (b.x_min + b.x_max) / 2;
        e.y = (b.y_min + b.y_max) / 2;
        e.phase = engine::TouchPhase::began;
        touch_button(thanks_play, e);
        e.phase = engine::TouchPhase::ended;
        touch_button(thanks_play, e);
      } else {
        // The clock has to stop before game_over: a pointer tween left running would complete
        // later and call game_over again.
        play_continue_clock("stop");
        if (continue_popup) continue_popup->is_visible = false;
        game_over();
      }
    }
  } else if (current_state == "game_over") {
    if (overlay_open) {
      composer->hide_overlay();
      if (hud) {
        hud->minigame_mode = true;
        hud->_button_handler(Json{{"name", "button_close"}});
      }
    } else if (popup_open) {
      home_lib_interface::onBackButtonPressed();
    } else {
      // Set before leaving, so another press during the change of scene matches none of the
      // branches and does nothing.
      current_state = "back_pressed";
      leave_to_return_scene();
    }
  }
  return true;
}

// ---- the continue popup ----

bool MinigameUi::video_on_offer() const {
  // All the conditions must hold: videos enabled, the session's `show_video`, an ads object with
  // this video ready, and fewer videos watched than the limit. The null check stands before the
  // call on `ads`, so the order matters.
  auto ads = globals().lib_ads;
  return continue_videos_enabled() && utils::is_true(globals().session, "show_video") && ads &&
         ads->is_video_ready(continue_video_name()) && state().videos_watched < max_continue_videos;
}

// `video` decides only the first box height and whether the video row starts visible;
// fix_continue_popup then does the real layout from the positions recorded at the end of this
// method.
void MinigameUi::build_continue_popup(bool video) {
  const Frame& f = state().frame;
  const double cx = f.cx, cy = f.cy;
  continue_popup = top_group("continue_popup");
  auto* g = continue_popup.get();
  continue_box = new_box(g, 225, video ? 200 : 156, cx, cy);
  continue_title = new_text(lang("mng_cnt_question"), lang_size("mng_cnt_question", 14), k_teal, g, cx, cy - 53);
  continue_title->name = "continue_title";
  clock_group = new_group("clock_group", g, cx, cy - 10);
  new_image(std::string(k_ui) + "ui_mg_clock_back.png", 59, 59, clock_group.get());
  const bool hd = globals().suffix == "-hd";
  const std::string mask = std::string(k_ui) + "ui_mg_clock_mask" + (hd ? "-hd.png" : ".png");
  // Makes one half of the dial's filling. Both halves use the same picture, the left one mirrored
  // by a negative scale, and the larger hd mask is scaled by 0.5 to cover the same area.
  auto half = [&](double hx, double mask_x) {
    auto img = new_image(std::string(k_ui) + "ui_mg_clock_fill.png", 17.5, 35, clock_group.get(), hx, 0);
    if (hx < 0) img->x_scale = -1;
    img->set_mask(mask);
    if (img->mask) {
      img->mask->x = mask_x;
      img->mask->x_scale = img->mask->y_scale = hd ? 0.5 : 1;
    }
    return img;
  };
  // Despite their names these two hold the filled pictures; the mask that turns is the `mask`
  // member of each, and it may be null.
  clock_left_mask = half(-8.75, 9.25);
  clock_right_mask = half(8.75, -9.25);
  clock_pointer = new_image(std::string(k_ui) + "ui_mg_clock_pointer.png", 5, 18, clock_group.get());
  // Puts the pivot at the pointer's lower end, so it turns about the dial's centre and not about
  // its own middle.
  clock_pointer->anchor_y = 1;
  clock_pointer->name = "clock_pointer";

  // The button callbacks hold the frame weakly: the frame owns the buttons, and a strong pointer
  // would keep it alive through its own children. A tap that comes after the frame is gone does
  // nothing.
  std::weak_ptr<engine::display::Node> wself = weak_from_this();
  price_pill = home_lib_interface::new_price(
      [wself](const home_lib_interface::TapEvent&) {
        auto self = std::static_pointer_cast<MinigameUi>(wself.lock());
        if (self && !self->destroyed()) self->press_released(self->price_pill);
      },
      Json{{"size", "big"}});
  price_pill->name = "use_diamonds";
  home_lib_interface::mark_spending(*price_pill, home_lib_interface::Spender::continue_price);
  price_pill->props["type"] = "use_diamonds";
  price_pill->props["dont_bounce"] = true;
  price_pill->set_value(Json{{"price", price_text(state().continue_price)}, {"currency", "diamonds"}});
  // Depends on the pill's width, so it must follow set_value; continue_play works it out again
  // whenever it sets a new price.
  price_pill->x = cx + price_pill->width() / 2;
  price_pill->y = cy + 45;
  g->insert(price_pill);

  if (continue_videos_enabled()) {
    // The count starts anew with a newly built popup. Later offers reuse the popup and go on
    // counting towards the limit.
    state().videos_watched = 0;
    videos_group = new_group("videos_group", g, cx, cy + 55);
    auto vb = home_lib_interface::new_video_button(
        [wself](const home_lib_interface::TapEvent&) {
          auto self = std::static_pointer_cast<MinigameUi>(wself.lock());
          if (self && !self->destroyed()) self->start_continue_video();
        },
        2);
    vb->y = 10;
    vb->name = "continue_video_button";
    home_lib_interface::mark_spending(*vb, home_lib_interface::Spender::continue_video);
    videos_group->insert(vb);
    videos_group->is_visible = video;
    thanks_panel = new_group("thanks_panel", g);
    new_image(std::string(k_ui) + "ui_mg_line.png", 155, 1, thanks_panel.get(), cx, cy - 45);
    auto thanks = new_text(lang("mng_video_thanks"), 12, k_teal, thanks_panel.get(), cx, cy - 10);
    thanks->name = "thanks_text";
    thanks_play = add_button(std::string(k_ui) + "ui_mg_button_play.png", 45, 45, cx, cy + 42, "video_continue",
                             thanks_panel.get());
    thanks_panel->is_visible = false;
    wait_text = new_text(lang("mng_video_wait"), 12, k_teal, g, cx, cy);
    wait_text->name = "wait_text";
    wait_text->is_visible = false;
  }
  // A missing node is stored as a null value, which fix_continue_popup recognises and skips.
  auto base = [](const NodePtr& n) { return n ? Json{n->x, n->y} : Json(); };
  base_positions_ = Json{{"videos", base(videos_group)}, {"clock", base(clock_group)},
                         {"title", base(continue_title)}, {"price", base(price_pill)}};
}

// `continue_shown_` stays false here, which is how continue_play knows that this popup has not
// been used yet and may still be replaced or brought to the front.
void MinigameUi::build_continue_ahead() {
  build_continue_popup(video_on_offer());
  continue_popup->is_visible = false;
  continue_popup->ready_ahead = true;
}

// Opens the offer. The back key stays off until a video has been watched or diamonds have been
// paid. The first offer may use a popup built ahead or build one; later offers refresh the same
// popup with the current title and price.
void MinigameUi::continue_play() {
  if (destroyed()) return;
  back_button_disabled = true;
  current_state = "continue";
  const bool video = video_on_offer();
  show_dim(true);
  // A popup built ahead without the video row the offer now has (or with one it no longer
  // has) is built again.
  if (continue_popup && !continue_shown_ && bool(videos_group) != continue_videos_enabled()) {
    // Clears the pointers to the optional parts as well, since build_continue_popup sets them only
    // when videos are enabled and old ones would still point into the removed popup.
    continue_popup->remove_self();
    continue_popup = videos_group = thanks_panel = nullptr;
    wait_text = nullptr;
    thanks_play = nullptr;
  }
  // Nodes added since the popup was built ahead may lie over it.
  if (!continue_shown_ && continue_popup) to_front(continue_popup.get());
  continue_shown_ = true;
  if (!continue_popup) {
    build_continue_popup(video);
    fix_continue_popup();
  } else {
    fix_continue_popup();
    clock_group->is_visible = true;
    continue_popup->is_visible = true;
    continue_title->text = lang("mng_cnt_question");
    price_pill->set_value(Json{{"price", price_text(state().continue_price)}, {"currency", "diamonds"}});
    price_pill->x = state().frame.cx + price_pill->width() / 2;
  }
  // The offer opens under the playing finger: its buttons wait out the tap guard.
  home_lib_interface::hold_taps(*continue_popup);
  // fix_continue_popup can end the offer at once through the back key, so the state is checked
  // again before the clock starts.
  if (current_state == "continue") play_continue_clock("play");
}

// Fits the popup to what the player can use. With both ways the box is 200 high and the upper
// parts move up to make room; with the video alone it is 158 and the row rises by 22 towards the
// hidden pill's place; with diamonds alone it is 156 and nothing moves.
void MinigameUi::fix_continue_popup() {
  if (!continue_popup) return;
  const bool enough = diamonds() >= state().continue_price;
  const bool video = videos_group && video_on_offer();
  price_pill->is_visible = enough;
  if (thanks_panel) thanks_panel->is_visible = false;
  // Offsets are added to the recorded positions, not to the current ones, so repeated calls don't
  // push the parts further each time.
  auto place = [&](const NodePtr& n, const char* key, double dy) {
    if (!n || !base_positions_[key].is_array()) return;
    n->x = base_positions_[key][0].get<double>();
    n->y = base_positions_[key][1].get<double>() + dy;
  };
  double height = 156;
  if (video && enough) {
    height = 200;
    place(videos_group, "videos", 0);
    place(clock_group, "clock", -22);
    place(continue_title, "title", -22);
    place(price_pill, "price", -24);
  } else if (video) {
    height = 158;
    place(videos_group, "videos", -22);
    place(clock_group, "clock", -2);
    place(continue_title, "title", -2);
    place(price_pill, "price", -2);
  } else {
    place(clock_group, "clock", 0);
    place(continue_title, "title", 0);
    place(price_pill, "price", 0);
  }
  if (videos_group) videos_group->is_visible = video;
  continue_box->box_height = height;
  continue_box->reposition();
  // Neither way is open, so the offer is closed as if the back key were pressed, forced because
  // the key is off by now.
  if (!enough && !video) on_back_button(true);
}

// "play" first does all that "stop" does, so starting twice never leaves two sets of tweens or two
// sounds. "pause" and "resume" keep the tweens and the sound channel, so the clock goes on from
// the same point. A channel of 0 means no sound is held.
void MinigameUi::play_continue_clock(const std::string& mode) {
  if (!clock_group) return;
  auto* audio = sounds::audio();
  if (mode == "play" || mode == "stop") {
    for (const char* k : {"clock_right", "clock_left", "clock_pointer"}) cancel_transition(k);
    if (clock_sound_channel > 0 && audio) audio->stop(clock_sound_channel);
    clock_sound_channel = 0;
  } else if (mode == "pause" || mode == "resume") {
    for (const char* k : {"clock_right", "clock_left", "clock_pointer"}) {
      if (!transitions.contains(k)) continue;
      if (mode == "pause")
        lib_object::tweens().pause(transitions.get(k));
      else
        lib_object::tweens().resume(transitions.get(k));
    }
    if (clock_sound_channel > 0 && audio) {
      if (mode == "pause")
        audio->pause(clock_sound_channel);
      else
        audio->resume(clock_sound_channel);
    }
  }
  if (mode != "play") return;
  // The right half runs from -180 to 0 in the first 2000 ms, then the left from 0 to 180 in the
  // next 2000, while the pointer makes its full turn over both. The start angles are set each time
  // because an earlier run leaves the parts turned.
  if (clock_right_mask->mask) clock_right_mask->mask->rotation = -180;
  if (clock_left_mask->mask) clock_left_mask->mask->rotation = 0;
  clock_pointer->rotation = 0;
  transitions.set("clock_right",
                  lib_object::tweens().to(clock_right_mask, {{"maskRotation", 0}}, engine::tween::Params(k_clock_ms / 2)));
  engine::tween::Params left(k_clock_ms / 2);
  left.delay = k_clock_ms / 2;
  transitions.set("clock_left", lib_object::tweens().to(clock_left_mask, {{"maskRotation", 180}}, left));
  engine::tween::Params pointer(k_clock_ms);
  // The pointer's completion is what ends the game when time runs out. Its own entry is erased
  // first, so the "stop" that follows has no finished tween to cancel under that key.
  pointer.on_complete = guard([this] {
    transitions.erase("clock_pointer");
    if (continue_popup) continue_popup->is_visible = false;
    play_continue_clock("stop");
    game_over();
  });
  transitions.set("clock_pointer", lib_object::tweens().to(clock_pointer, {{"rotation", 360}}, pointer));
  // 4000 / 457 is about 8.75; adding 2 and rounding up gives 11 loops. The channel is kept so that
  // the other modes can pause or stop the sound.
  clock_sound_channel = play("ui_mg_time", 1, int(std::ceil(k_clock_ms / 457 + 2)));
}

// Works only while the pointer's tween exists, so a tap after the clock has stopped or run out
// can't pay for an offer that is over. The clock is paused first, to keep it from ending the game
// during the payment.
void MinigameUi::use_cnt_diamonds() {
  if (destroyed() || !transitions.contains("clock_pointer") ||
      !lib_object::tweens().exists(transitions.get("clock_pointer")))
    return;
  play_continue_clock("pause");
  price_pill->activate(false);
  auto& s = state();
  const double price = s.continue_price;
  if (diamonds() >= price) {
    // Opened before the deduction, so commit's result covers it; the heart and the continue are
    // given only once it succeeds.
    lib_stats::Change change;
    lib_stats::inc_stats_data("diamonds", -price, true, false, "continue_" + scene_name);
    if (!change.commit()) {
      // Not stored: the offer stays open, its clock running again.
      price_pill->activate(true);
      play_continue_clock("resume");
      return;
    }
    if (!hearts_.empty()) {
      hearts_[0].full->is_visible = true;
      hearts_[0].empty->is_visible = false;
    }
    continue_popup->is_visible = false;
    show_dim(false);
    play_continue_clock("stop");
    log_event("minigame_continue", Json{{"continue_game", scene_name},
                                        {"continue_diamonds", number(price) + (price == 1 ? " diamond" : " diamonds")}});
    // Raised only after a paid continue: a price of 10 with a step of 5 makes the next offer cost
    // 15. `price` keeps the amount paid.
    s.continue_price += s.price_step;
    resume_progress_bar();
    if (continue_callback) continue_callback();
    current_state = "game";
    back_button_disabled = false;
    globals().rt->bus().post("minigame", Json{{"which", scene_name}, {"start", true}});
  } else {
    // The clock stays paused, not stopped, while the dialog is open, so that closing it can pick
    // up the remaining time.
    continue_popup->is_visible = false;
    if (auto hud = home_lib_interface::main_interface()) {
      hud->minigame_mode = true;
      hud->show_buy_more_dialog(true, "diamonds", [](bool) { resume_clock(false); });
    }
  }
}

// ---- the continue video ----

void MinigameUi::listen_continue_video(bool on) {
  // Any earlier listener is removed first, so at most one is registered; an id of 0 means none.
  auto& bus = globals().rt->bus();
  if (continue_video_listener_) bus.remove(continue_video_listener_);
  continue_video_listener_ = 0;
  if (!on) return;
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  continue_video_listener_ = bus.add("rewarded_video_event", [w](Json& e) {
    auto self = std::static_pointer_cast<MinigameUi>(w.lock());
    if (!self || self->destroyed() || e.value("action", "") != "playback_ended") return;
    // Removed before the result is handled, so one video can't be rewarded twice by a repeated
    // event.
    self->listen_continue_video(false);
    const bool success = utils::is_true(e, "success");
    video_played(success);
    if (!success) return;
    log_event("rewarded_video", Json{{"rewarded_video_reward", "Minigame continue"}});
    log_event("minigame_continue_video", Json{{"continue_game", self->scene_name}});
    log_event("minigames_ads", Json{{"kind", "video"}, {"location", "continue"}}, self->scene_name);
    Json& session = globals().session;
    // A missing or non-numeric count is taken as 0, so the first completed video stores 1.
    const double shown =
        session.contains("shown_videos") && session["shown_videos"].is_number() ? session["shown_videos"].get<double>() : 0;
    session["shown_videos"] = shown + 1;
    utils::saveSession();
  });
}

void MinigameUi::start_continue_video() {
  if (destroyed() || current_state != "continue") return;
  // Listening starts before the video is shown, so an event sent straight away is not missed.
  // Stopping the clock keeps the offer from running out behind the video.
  listen_continue_video(true);
  play_continue_clock("stop");
  if (videos_group) videos_group->is_visible = false;
  clock_group->is_visible = false;
  price_pill->is_visible = false;
  if (wait_text) wait_text->is_visible = true;
  // Counted at the start, so a video that fails also uses up one of the allowed views.
  ++state().videos_watched;
  if (auto ads = globals().lib_ads) ads->show_video(continue_video_name());
}

void MinigameUi::on_video_played(bool success) {
  if (!videos_group || destroyed()) return;
  videos_group->is_visible = false;
  if (wait_text) wait_text->is_visible = false;
  if (success) {
    clock_group->is_visible = false;
    price_pill->is_visible = false;
    thanks_panel->is_visible = true;
    continue_title->text = lang("mng_cnt_title");
    back_button_disabled = false;
  } else {
    clock_group->is_visible = true;
    price_pill->is_visible = true;
    // The clock starts again with its full time, and before the layout: fix_continue_popup may
    // close the offer, and a clock started after that would run on over a finished game.
    play_continue_clock("play");
    fix_continue_popup();
  }
}

// Gives the same heart and restart as paying, but leaves `continue_price` as it was. The state
// check makes a second press harmless, since the first one has set "game".
void MinigameUi::continue_after_video() {
  if (current_state != "continue") return;
  if (!hearts_.empty()) {
    hearts_[0].full->is_visible = true;
    hearts_[0].empty->is_visible = false;
  }
  continue_popup->is_visible = false;
  show_dim(false);
  if (continue_callback) continue_callback();
  current_state = "game";
  back_button_disabled = false;
  globals().rt->bus().post("minigame", Json{{"which", scene_name}, {"start", true}});
}

void MinigameUi::on_resume_clock(bool play) {
  // Only a continue waiting on the buy-more dialog or the shop comes back; over the game-over
  // panel an old popup and its clock would end the game a second time.
  if (destroyed() || !continue_popup || current_state != "continue") return;
  continue_popup->is_visible = true;
  home_lib_interface::hold_taps(*continue_popup);
  // True gives the player the full clock again; false continues the paused one with the time it
  // had left.
  play_continue_clock(play ? "play" : "resume");
}

}  // namespace game::minigame_lib_ui
