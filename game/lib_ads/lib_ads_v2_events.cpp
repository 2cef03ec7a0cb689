// The networks' answers: load results move the waterfalls, shows and ends move the
// full-screen state, and the core tells the game through `rewarded_video_event` and
// `interstitialClose`. Also the system events and the counts of displayed ads.
#include "engine/audio/audio.hpp"
#include "engine/native/async.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/lib_ads/lib_ads_v2_internal.hpp"
#include "game/sound/sounds.hpp"

namespace game::lib_ads_v2 {

using detail::LOG;
using detail::setting_on;

namespace {
// The provider whose ads are treated apart below: they are left out of the milestones and do not
// advance xp_position_counter when displayed.
const char* const k_house = "zerilo";

// A key that is missing or holds no text reads as "", so a malformed event simply matches none of
// the actions.
std::string text_of(const Json& e, const char* key) {
  auto it = e.find(key);
  return it != e.end() && it->is_string() ? it->get<std::string>() : "";
}
// Only a boolean true is a success; 1 or "true" counts as a failure.
bool success_of(const Json& e) { return e.contains("success") && e["success"] == true; }
// Positions run from 1, and 0 means that no position has been chosen yet.
int counter_of(const Json& m) { return m.contains("counter") && m["counter"].is_number() ? m["counter"].get<int>() : 0; }

struct Milestone {
  const char* name;
  int count;
};
const Milestone k_milestones[] = {{"ads_displayed_01", 1},  {"ads_displayed_05", 5},  {"ads_displayed_10", 10},
                                  {"ads_displayed_20", 20}, {"ads_displayed_30", 30}, {"ads_displayed_40", 40},
                                  {"ads_displayed_50", 50}};
}  // namespace

// Called just before the adapter's show. Any older timer is cancelled first, so a previous ad's
// timeout cannot end this one.
void Facade::set_fullscreen(const std::string& type) {
  fullscreen_adverisment_mode = true;
  fullscreen_adverisment_type = type;
  // A show the network never reports gives the screen back after a while.
  if (rt_ && lost_show_timer_) rt_->timers().cancel(lost_show_timer_);
  // The timeout is kept in seconds and the timer takes milliseconds, hence the factor of 1000.
  after(lost_show_timeout * 1000, [this] {
    // The timer has fired by now, so its id is forgotten before clear_fullscreen would try to
    // cancel it.
    lost_show_timer_ = 0;
    if (!fullscreen_adverisment_mode) return;
    LOG("the network never reported the end of its " + fullscreen_adverisment_type + " ad; the screen is the game's again");
    clear_fullscreen();
    // A game still waiting for its video gets a failed end instead of waiting forever.
    if (!video_answered_) send_video_end(false);
  }, &lost_show_timer_);
}

void Facade::clear_fullscreen() {
  fullscreen_adverisment_mode = false;
  fullscreen_adverisment_type.clear();
  if (rt_ && lost_show_timer_) rt_->timers().cancel(lost_show_timer_);
  lost_show_timer_ = 0;
}

// One "playback_ended" per shown video, however many ends and closes the network reports.
void Facade::send_video_end(bool success) {
  // show_video clears this flag before each live show; the first end sent sets it again, and later
  // ones stop here.
  if (video_answered_) return;
  video_answered_ = true;
  if (rt_) rt_->bus().post("rewarded_video_event", Json{{"action", "playback_ended"}, {"success", success}});
}

// A failed load moves on to the next position, and a good one ends the pass. The hook is looked up
// by the current counter, so the answer is credited to the position last asked.
void Facade::on_banner_event(const Json& e) {
  if (text_of(e, "action") != "show") return;
  auto* m = map_of("banner");
  if (!m) return;
  if (Json* h = hook_at("banner", counter_of(*m))) {
    (*h)["last_try"] = now();
    (*h)["success"] = success_of(e);
  }
  set_preload_timer("banner", std::nullopt);
  if (!success_of(e)) {
    // The state is kept, so a banner hidden while its load was under way stays hidden and the walk
    // stops there.
    show_banner(true, true);
    return;
  }
  banner_on_screen = true;
  if (Json* h = hook_at("banner", counter_of(*m))) banner_at_bottom = text_of(*h, "yAlign") == "bottom";
  // The pass has succeeded, so the next walk must mark a start of its own.
  m->erase("starting_id");
  base_preload_after_time_["banner"] = 5;
  PRELOAD_AFTER_TIME["banner"] = 5;
}

void Facade::on_interstitial_event(const Json& e) {
  const std::string action = text_of(e, "action"), provider = text_of(e, "provider");
  auto* m = map_of("interstitial");
  if (action == "preload") {
    // Only the provider named in listen_to is heard, and the name is erased at the first answer. A
    // late answer from another network, or a repeated one, therefore cannot move the walk.
    if (!m || counter_of(*m) == 0 || provider != text_of(*m, "listen_to")) return;
    m->erase("listen_to");
    if (Json* h = hook_at("interstitial", counter_of(*m))) {
      (*h)["last_try"] = now();
      (*h)["success"] = success_of(e);
    }
    set_preload_timer("interstitial", std::nullopt);
    if (!success_of(e)) {
      // A house ad that failed gives up its counted position. With xp_position_counter at 2 the
      // house hook at position 3 was tried; the counter becomes 3, so the next preload looks for a
      // house hook at 4 and otherwise walks from 1.
      if (xp_counted_mode && xp_backfill_mode != true && provider == k_house) {
        ++xp_position_counter;
        (*m)["counter"] = 0;
        m->erase("starting_id");
      }
      preload_interstitial();
      return;
    }
    // A network has filled again during backfill: the counts of all hooks start from zero and the
    // counted positions apply once more.
    if (xp_counted_mode && xp_backfill_mode == true && provider != k_house) {
      for (auto& h : (*m)["hooks"]) h["displayed"] = 0;
      xp_position_counter = 0;
      xp_backfill_mode = false;
    }
    m->erase("starting_id");
  } else if (action == "closed") {
    // Closing starts the gap between ads from this moment and sets the timers for the next banner
    // and interstitial before the game is told.
    clear_fullscreen();
    global_last_ad_shown = now();
    set_preload_timer("banner", 1);
    set_preload_timer("interstitial", preload_delay["interstitial"]);
    if (rt_) rt_->bus().post("interstitialClose", Json::object());
    resume_audio();
  } else if (action == "displayed") {
    const bool network = provider != k_house;
    // Each network ad displayed brings the house positions one step nearer; preload_interstitial
    // reads this count.
    if (xp_counted_mode && xp_backfill_mode != true && network) ++xp_position_counter;
    if (network) {
      count_milestone();
      pause_audio();
    }
  }
}

void Facade::on_video_event(const Json& e) {
  const std::string action = text_of(e, "action"), provider = text_of(e, "provider");
  auto* m = map_of("video");
  if (action == "preload") {
    if (!m || counter_of(*m) == 0 || provider != text_of(*m, "listen_to")) return;
    m->erase("listen_to");
    if (Json* h = hook_at("video", counter_of(*m))) {
      (*h)["last_try"] = now();
      (*h)["success"] = success_of(e);
    }
    // Sent for good and bad loads alike, so that buttons can change their state.
    if (rt_) rt_->bus().post("rewarded_video_event", Json{{"action", "preload"}, {"success", success_of(e)}});
    set_preload_timer("video", std::nullopt);
    if (!success_of(e)) {
      // Unlike an interstitial, a failed video does not try the next position at once but waits
      // for the preload delay.
      if (auto_load_video) set_preload_timer("video", preload_delay["video"]);
    } else if (auto* mm = map_of("video")) {
      mm->erase("starting_id");
    }
  } else if (action == "playback_ended") {
    clear_fullscreen();
    last_video_shown_time = rt_ ? rt_->time_ms() : 0;
    global_last_ad_shown = now();
    was_tried_before = true;
    // Remembered for the "closed" that may follow. After a successful end, "closed" skips its
    // failure branch; after a failed end it enters it, but send_video_end lets no second answer
    // out. A "closed" with no end before it reports a failure.
    rewarded_video_success = success_of(e);
    send_video_end(success_of(e));
    if (auto_load_video) set_preload_timer("video", preload_delay["video"]);
    set_preload_timer("banner", 1);
    resume_audio();
  } else if (action == "closed") {
    clear_fullscreen();
    last_video_shown_time = rt_ ? rt_->time_ms() : 0;
    global_last_ad_shown = now();
    if (!rewarded_video_success) {
      send_video_end(false);
      if (auto_load_video) set_preload_timer("video", preload_delay["video"]);
      set_preload_timer("banner", 1);
    }
    rewarded_video_success = false;
    resume_audio();
  } else if (action == "displayed") {
    // Clears a success left by an earlier video whose "closed" never came.
    rewarded_video_success = false;
    if (provider != k_house) count_milestone();
    pause_audio();
  }
}

// Walks on like the banner does. A loaded panel is shown at once, but with the state kept, so a
// panel hidden in the meantime stays hidden.
void Facade::on_panel_event(const Json& e) {
  if (text_of(e, "action") != "preload") return;
  auto* m = map_of("panel");
  Json* h = m ? hook_at("panel", counter_of(*m)) : nullptr;
  if (!h) return;
  (*h)["last_try"] = now();
  (*h)["success"] = success_of(e);
  if (!success_of(e)) {
    preload_panel(true);
    return;
  }
  m->erase("starting_id");
  show_panel(false, true);
}

// Each milestone is logged once, because its name is stored beside the count. When cnt goes from 4
// to 5, "ads_displayed_01" is already marked and only "ads_displayed_05" is logged.
void Facade::count_milestone() {
  if (!ads_displayed_logging) return;
  Json counter = data.contains("ads_counter") && data["ads_counter"].is_object() ? data["ads_counter"] : Json::object();
  const int cnt = (counter.contains("cnt") && counter["cnt"].is_number() ? counter["cnt"].get<int>() : 0) + 1;
  counter["cnt"] = cnt;
  for (const auto& ms : k_milestones) {
    if (counter.contains(ms.name) || ms.count > cnt) continue;
    utils::logEvent(ms.name, Json::object());
    counter[ms.name] = true;
  }
  set_data("ads_counter", counter);
}

// Acts only when targetPlatform is "itunes"; resume_audio has the same condition, so the two stay
// paired.
void Facade::pause_audio() {
  if (settings::text(game::globals().zerilo_settings, "targetPlatform") != "itunes") return;
  if (auto* a = sounds::audio()) {
    a->pause_all();
    a->set_master_volume(0.0001);
  }
}

void Facade::resume_audio() {
  if (settings::text(game::globals().zerilo_settings, "targetPlatform") != "itunes") return;
  // The game stood still while the ad was up: the particles let this frame's time go by
  // instead of jumping over it.
  if (rt_) {
    auto& kit = engine::particles::Kit::global(*rt_);
    // A kit that is already frozen is left alone, so that a freeze made elsewhere is not lifted on
    // the next frame.
    if (!kit.frozen()) {
      kit.set_frozen(true);
      engine::native::post_next_frame(*rt_, [rt = rt_] { engine::particles::Kit::global(*rt).set_frozen(false); });
    }
  }
  // The sound comes back a second later. resume_all also wakes the music, so it is paused again,
  // before the volume rises, when the player has it switched off.
  after(1000, [] {
    auto* a = sounds::audio();
    if (!a) return;
    a->resume_all();
    if (!utils::is_true(game::globals().session, "music") && sounds::channels().bgMusic)
      a->pause(sounds::channels().bgMusic);
    a->set_master_volume(1);
  });
}

void Facade::on_ios_ads_event(const Json& e) {
  if (!e.is_object() || settings::text(game::globals().zerilo_settings, "targetPlatform") != "itunes") return;
  // Only an explicit false pauses; an event without a mode resumes.
  if (e.contains("mode") && e["mode"] == false) pause_audio();
  else resume_audio();
}

void Facade::on_system_event(engine::AppEvent e) {
  // Indexed by the event's value, so the order must match engine::AppEvent.
  static const char* const names[] = {"applicationStart", "applicationSuspend", "applicationResume", "applicationExit"};
  const std::string type = names[int(e)];
  // Adapters hear of the event before the core cancels timers or starts anew.
  for (auto& [p, a] : adapters)
    if (a && a->offers("onSystemEvent")) a->onSystemEvent(type);
  if (e == engine::AppEvent::exit) {
    cancel_all_timers();
  } else if (e == engine::AppEvent::suspend) {
    last_suspended = now();
  } else if (e == engine::AppEvent::resume && (setting_on("showAds") || show_rewarded)) {
    // A long absence is handled as a fresh start: timers go first, then banner and panel are taken
    // down without marking them as hidden by request, and initialized is cleared before init runs.
    if (now() - last_suspended > suspension_limit) {
      LOG("back after a long absence: the ads start anew");
      cancel_all_timers();
      hide_banner(true, true);
      hide_panel(true);
      initialized = false;
      init();
    }
  }
}

}  // namespace game::lib_ads_v2
