// Serving: the banner, the interstitial pass with its caps and house-ad positions, the
// should-show rule, the rewarded-video pass with its per-placement caps, and panels.
#include <algorithm>
#include <cmath>
#include <limits>

#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/lib_ads/lib_ads_v2_internal.hpp"

namespace game::lib_ads_v2 {

using detail::LOG;
using detail::number_of;
using detail::setting_on;

namespace {
const char* const k_house = "zerilo";

// Positions are counted from 1; 0 stands for a walk that has not begun, or that mark_shown has
// sent back to the top.
int counter_of(const Json& m) { return m.contains("counter") && m["counter"].is_number() ? m["counter"].get<int>() : 0; }
// The position where the current pass began. No value means that the next position chosen becomes
// the start.
std::optional<int> starting_of(const Json& m) {
  if (m.contains("starting_id") && m["starting_id"].is_number()) return m["starting_id"].get<int>();
  return std::nullopt;
}
// A hook without a readable cap may be displayed once per cycle; a text such as "3" is read as 3.
double cap_of(const Json& h) { return h.contains("cap") ? number_of(h["cap"]).value_or(1) : 1; }
double displayed_of(const Json& h) { return h.contains("displayed") && h["displayed"].is_number() ? h["displayed"].get<double>() : 0; }
// Accepts the number 1 as well as the text "1".
bool is_one(const Json& h, const char* key) {
  auto it = h.find(key);
  return it != h.end() && number_of(*it).value_or(0) == 1;
}
std::string text_of(const Json& h, const char* key) {
  auto it = h.find(key);
  return it != h.end() && it->is_string() ? it->get<std::string>() : "";
}
// Tells a pass that ran into caps from one that simply found no ad, since the two wait for
// different times. The hooks list must exist, which the callers check first.
bool any_at_cap(const Json& m) {
  for (const auto& h : m["hooks"])
    if (displayed_of(h) >= cap_of(h)) return true;
  return false;
}
// The walk of a pass is back at its start: the first position passed over for its provider
// is retried (with the provider rule lifted), or there is none and the pass ends.
std::optional<int> retry_skipped(Json& m) {
  // Dropping the start lets the retried position become a new one, and dropping
  // last_provider_shown below is what lifts the provider rule. The "skipped" mode sends later
  // preloads straight back here: with [2,4] noted, one call returns 2, the next 4, and the one
  // after that ends the pass.
  m.erase("starting_id");
  auto& skipped = m["skipped"];
  if (!skipped.is_array() || skipped.empty()) return std::nullopt;
  m["mode"] = "skipped";
  m.erase("last_provider_shown");
  const int pos = skipped[0].get<int>();
  skipped.erase(skipped.begin());
  return pos;
}
// A missing time reads as 0, which makes the first run look long past, so the first-open delays do
// not hold anything back.
double first_run() {
  const auto& s = game::globals().session;
  return s.contains("first_run") ? number_of(s["first_run"]).value_or(0) : 0;
}
// A missing or unreadable setting is 0, meaning no delay.
double setting_number(const char* key) {
  const auto& s = game::globals().zerilo_settings;
  return s.contains(key) ? number_of(s[key]).value_or(0) : 0;
}
}  // namespace

bool Facade::scripted_video(const std::string& hook_name) const {
  return std::find(ready_videos.begin(), ready_videos.end(), hook_name) != ready_videos.end();
}

// A hook whose last load failed waits out the no-fill pause.
static bool in_no_fill_pause(const Json& h, double now, double pause) {
  // Needs an explicit false, so a hook that was never tried is not held back. With a pause of 30
  // and a last try at 100, the hook is passed over at 120 and open again at 130.
  if (!h.contains("success") || h["success"] != false) return false;
  const double last = h.contains("last_try") && h["last_try"].is_number() ? h["last_try"].get<double>() : 0;
  return now - last < pause;
}

// ---- banners ----

std::optional<bool> Facade::show_banner(bool next, bool keep_state) {
  // The answer false means the request was held back or the pass ended; no value means there was
  // nothing to serve or a hook was settled on. The load's own result arrives later in
  // on_banner_event.
  if (!ad_unit_enabled("banner") || banners_disabled) return false;
  // A child's game has no band of the window for a banner, and a banner never lies over play.
  if (lib_ads_utils::child_directed()) return false;
  // The delay after the first run is tested until it has passed once, and then no more in this
  // object's life unless the flag is cleared.
  if (!first_open_checked_banner) {
    if (now() - first_run() < setting_number("fo_delay_banner")) return false;
    first_open_checked_banner = true;
  }
  // A direct request lifts an earlier hide, while the walk's own retries keep the state and so
  // respect it.
  if (!keep_state) keep_banner_hidden = false;
  if (keep_banner_hidden) return false;
  auto* m = map_of("banner");
  if (!m || (*m)["hooks"].empty()) return std::nullopt;
  show_banner_border(true, (*m)["hooks"][0]);
  if (!can_serve("banner")) return std::nullopt;
  int counter = counter_of(*m);
  // With no position chosen yet there is nothing to reload, so the walk must step to 1.
  if (counter == 0) next = true;
  if (next) {
    const int n = int((*m)["hooks"].size());
    counter = counter + 1 > n ? 1 : counter + 1;
    // Back at the start, every position has had its turn. With three hooks and a start at 2, the
    // walk goes 2, 3, 1 and stops when 2 comes up again. This also bounds the recursion below.
    if (starting_of(*m) == counter) {
      m->erase("starting_id");
      set_preload_timer("banner", end_of_pass_wait);
      return false;
    }
    (*m)["counter"] = counter;
    if (!starting_of(*m)) (*m)["starting_id"] = counter;
  }
  Json* hook = hook_at("banner", counter);
  if (!hook) return std::nullopt;
  const std::string p = text_of(*hook, "p");
  if (!in_no_fill_pause(*hook, now(), no_fill_pause) && provider_ready(p)) {
    auto& a = adapters[p];
    if (text_of(*hook, "ty") == "banner" && a->offers("load_banner")) a->load_banner(*hook);
    return std::nullopt;
  }
  return show_banner(true, true);
}

void Facade::hide_banner(bool destroy, bool keep_state) {
  // keep_state is for hides the core makes itself, around a full-screen ad or a restart; without
  // it the banner stays down until show_banner is asked for directly.
  if (!keep_state) keep_banner_hidden = true;
  banner_on_screen = false;
  if (auto* m = map_of("banner")) {
    // Goes through every hook and not just the current one, because the banner on screen may
    // belong to an earlier position.
    for (const auto& h : (*m)["hooks"]) {
      auto a = adapters.find(text_of(h, "p"));
      if (a == adapters.end() || !a->second) continue;
      // An adapter that cannot destroy its banner is at least asked to hide it.
      if (destroy && a->second->offers("destroy_banner")) a->second->destroy_banner(h);
      else if (a->second->offers("hide_banner")) a->second->hide_banner(h);
    }
  }
  show_banner_border(false, {}, destroy);
}

std::optional<game::AdFacade::BannerStrip> Facade::banner_strip() const {
  // A banner in the window's band beside the view covers none of it.
  if (lib_overlay::band().shown) return std::nullopt;
  const bool border = banner_bg && banner_bg->is_visible;
  if (!banner_on_screen && !border) return std::nullopt;
  double h = banner_on_screen ? game::globals().object_position.banner_drag_offset : 0;
  // The taller of the two counts. With a banner of 50 and a border offset of 0, h is 60, so at the
  // bottom of an area ending at 480 the strip runs from 420 to 480.
  if (border) h = std::max(h, 60 + banner_border_offset);  // the border's part on screen
  const auto v = lib_overlay::visible_area();
  BannerStrip strip;
  strip.at_bottom = banner_at_bottom;
  strip.top = banner_at_bottom ? v.bottom - h : v.top;
  strip.bottom = banner_at_bottom ? v.bottom : v.top + h;
  return strip;
}

bool Facade::banner_edge_bottom() {
  if (banner_on_screen) return banner_at_bottom;
  auto* m = map_of("banner");
  if (!m) return false;
  // Before a banner is up, the answer comes from the hook at the counter, or from the first one
  // when no walk has begun.
  const Json* hook = hook_at("banner", std::max(1, counter_of(*m)));
  return hook && text_of(*hook, "yAlign") == "bottom";
}

void Facade::show_admob_banner(bool on) {
  if (on) show_banner();
  else hide_banner();
}

// ---- interstitials ----

bool Facade::preload_interstitial() {
  // Each turn tries one position, and the guard ends a walk that would never settle. A result of
  // true does not promise an ad: it also covers having nothing to serve, and a load is answered
  // later in on_interstitial_event.
  for (int guard = 0; guard < 1000; ++guard) {
    auto* m = map_of("interstitial");
    if (interstitials_disabled || !can_serve("interstitial") || !m || (*m)["hooks"].empty()) return true;
    const int n = int((*m)["hooks"].size());
    int pos = counter_of(*m) + 1 > n ? 1 : counter_of(*m) + 1;
    const bool counted = xp_counted_mode && xp_backfill_mode != true;
    bool xp_hit = false;
    if (counted) {
      // House hooks sit at counted positions. After two network displays the count is 2, so xp is
      // 3, and a house hook at position 3 is taken ahead of the ordinary walk.
      const int xp = xp_position_counter + 1;
      if (Json* h = hook_at("interstitial", xp); h && text_of(*h, "p") == k_house) {
        pos = xp;
        xp_hit = true;
      }
    }
    if (starting_of(*m) == pos || text_of(*m, "mode") == "skipped") {
      if (auto again = retry_skipped(*m)) {
        pos = *again;
      } else {
        // Worked out before the roadmap is reset, from the counts as this pass left them.
        const double wait = any_at_cap(*m) ? preload_delay["interstitial"] : end_of_pass_wait;
        // The first fruitless pass with no cap reached gets a second round in backfill mode, where
        // house hooks may serve at any position. retry_skipped has already erased the start, so
        // this round marks its own. If it fails too, the code below resets the state and waits.
        if (!any_at_cap(*m) && xp_backfill_mode != true) {
          xp_backfill_mode = true;
          (*m)["counter"] = 0;
          continue;
        }
        reset_roadmap("interstitial");
        xp_position_counter = 0;
        xp_backfill_mode.reset();
        set_preload_timer("interstitial", wait);
        return false;
      }
    }
    (*m)["counter"] = pos;
    if (!starting_of(*m)) (*m)["starting_id"] = pos;
    Json& hook = *hook_at("interstitial", pos);
    const std::string p = text_of(hook, "p");
    const bool xp_hook = p == k_house;
    bool passed = false;
    // In counted mode a house hook met on the ordinary walk is passed over; it serves only when
    // its own position is due.
    if (counted && xp_hook && !xp_hit) {
      passed = true;
    } else if (displayed_of(hook) >= cap_of(hook)) {
      passed = true;
      // Moves past the house position that is used up. Without this the next turn would choose the
      // same position again.
      if (counted && xp_hook) {
        ++xp_position_counter;
        (*m)["counter"] = 0;
        m->erase("starting_id");
      }
    } else if (in_no_fill_pause(hook, now(), no_fill_pause)) {
      passed = true;
    } else if (!xp_counted_mode && is_one(hook, "fpe") && p == text_of(*m, "last_provider_shown")) {
      // The network shown last is not taken twice running, but its position is noted. With A at 1,
      // B at 2 and A shown last, B is tried first; if the walk comes back round, position 1 is
      // retried without the rule.
      passed = true;
      if (!(*m)["skipped"].is_array()) (*m)["skipped"] = Json::array();
      (*m)["skipped"].push_back(pos);
    }
    if (!passed && provider_ready(p)) {
      auto& a = adapters[p];
      const std::string ty = text_of(hook, "ty");
      (*m)["listen_to"] = p;
      // listen_to is already set at this point, so an adapter that answers from inside the call is
      // still heard.
      if (ty == "interstitial_video" && a->offers("load_video")) a->load_video(hook);
      else if (ty == "interstitial" && a->offers("load_interstitial")) a->load_interstitial(hook);
      return true;
    }
  }
  LOG("interstitial pass stopped: it went round too often");
  return false;
}

// Decides whether an ad is due. A grant without check_only also stamps the time, so such a call
// belongs right before a show.
bool Facade::should_show(Json& hook, bool check_only) {
  if (!first_open_checked_interstitial) {
    if (now() - first_run() < setting_number("fo_delay_interstitial")) return false;
    first_open_checked_interstitial = true;
  }
  bool allow = false;
  if (!was_tried_before) {
    // The very first ask passes only for a hook whose "s" is 1. Any other hook is refused once,
    // and from then on the time gap decides.
    if (is_one(hook, "s")) {
      allow = true;
      if (!check_only) was_tried_before = true;
    } else {
      was_tried_before = true;
      return false;
    }
  } else {
    // The absolute difference keeps a clock that was set back from blocking ads. With a gap of 60,
    // a last ad at 1000 and a present time of 900, the distance is 100 and the ad is allowed.
    allow = std::fabs(now() - global_last_ad_shown) >= MIN_TIME_BETWEEN_ADS;
  }
  if (allow && !check_only) {
    global_last_ad_shown = now();
    set_data("last_suspend", global_last_ad_shown);
  }
  return allow;
}

void Facade::mark_shown(Json& m, Json& hook) {
  m["last_provider_shown"] = hook["p"];
  // While skipped positions are being retried, the rest of the list must survive for the next
  // preload.
  if (text_of(m, "mode") != "skipped") {
    m.erase("skipped");
    m.erase("mode");
  }
  hook["displayed"] = displayed_of(hook) + 1;
  // Hooks with the same non-zero mid share one count. If positions 1 and 3 both have mid 7 and
  // position 1 goes from 0 to 1, position 3 becomes 1 as well and uses up its cap too.
  const double mid = hook.contains("mid") ? number_of(hook["mid"]).value_or(0) : 0;
  if (mid != 0)
    for (auto& other : m["hooks"])
      if (&other != &hook && other.contains("mid") && number_of(other["mid"]).value_or(0) == mid)
        other["displayed"] = hook["displayed"];
  // The next preload starts again at the top of the waterfall.
  m["counter"] = 0;
}

bool Facade::show_interstitial(const std::string& hook_name, bool force) {
  return show_interstitial(hook_name, force, false, false);
}

bool Facade::show_interstitial(const std::string& hook_name, bool force, bool no_panel_next, bool check_only) {
  // Recorded before any refusal, so the list holds requests that led to no ad as well.
  if (!check_only) requests.push_back(force ? hook_name + " (forced)" : hook_name);
  // Hooks listed in loaded are answered from the list, before the live test and without touching a
  // network.
  if (std::find(loaded.begin(), loaded.end(), hook_name) != loaded.end()) return interstitials_on;
  if (!live) return false;
  if (interstitials_disabled || !hook_names.count(hook_name)) return false;
  auto* m = map_of("interstitial");
  if (!can_serve("interstitial") || !m || (*m)["hooks"].empty()) return false;
  bool result = false;
  Json* hook = hook_at("interstitial", counter_of(*m));
  if (hook && (*hook)["success"] == true) {
    const std::string p = text_of(*hook, "p");
    // force passes over the whole of should_show, both the first-open delay and the time gap.
    if ((force || should_show(*hook, check_only)) && provider_ready(p)) {
      if (!check_only) {
        // The state is kept for both, so that this hide does not count as a request to stay
        // hidden.
        hide_banner(false, true);
        hide_panel(true);
        panel_disabled_on_next_show = no_panel_next;
      }
      auto& a = adapters[p];
      const std::string ty = text_of(*hook, "ty");
      const bool video = ty == "interstitial_video" && a->offers("show_video");
      if (video || (ty == "interstitial" && a->offers("show_interstitial"))) {
        if (!check_only) {
          show_ad_loading_screen(true);
          // Set before the adapter is called; an ad that closes within the call would otherwise be
          // marked as full-screen after its end.
          set_fullscreen("interstitial");
          // The adapter gets a copy, and the hook is looked up again afterwards, because an answer
          // during the call may change the roadmap.
          Json shown = *hook;
          if (video) a->show_video(shown);
          else a->show_interstitial(shown);
        }
        result = true;
      }
      if (!check_only && result) {
        if (Json* h = hook_at("interstitial", counter_of(*m))) mark_shown(*m, *h);
      }
    }
  } else if (!check_only) {
    // No ad is loaded at this position, so the missed request at least starts a load for a later
    // one.
    preload_interstitial();
  }
  return result;
}

bool Facade::check_will_show_interstitial(const std::string& hook_name) {
  return show_interstitial(hook_name, false, false, true);
}

bool Facade::is_interstitial_available() {
  if (interstitials_disabled || !can_serve("interstitial")) return false;
  auto* m = map_of("interstitial");
  Json* hook = m ? hook_at("interstitial", counter_of(*m)) : nullptr;
  return hook && (*hook)["success"] == true;
}

// No value means that interstitials are off or the hook name is unknown, false that no ad came,
// and true that should_show granted one.
std::optional<bool> Facade::change_scene(const std::string& hook_name) {
  if (interstitials_disabled) return std::nullopt;
  auto* m = map_of("interstitial");
  if (!m || (*m)["hooks"].empty() || !can_serve("interstitial")) return false;
  change_scene_counter += 1;
  // The counter returns to 0 only when an ad is granted. With a maximum of 3, the third change
  // asks, and if it is refused the fourth asks again.
  if (setting_on("showAds") && initialized && change_scene_counter >= change_scene_max_counter) {
    if (!hook_names.count(hook_name)) return std::nullopt;
    Json* hook = hook_at("interstitial", counter_of(*m));
    if (!hook) {
      preload_interstitial();
      return false;
    }
    if (should_show(*hook, false)) {
      change_scene_counter = 0;
      // Forced because should_show has just stamped the time; a second ask would measure the gap
      // from that stamp and refuse.
      show_interstitial(hook_name, true);
      return true;
    }
  }
  return false;
}

// ---- rewarded videos ----

bool Facade::preload_video() {
  // The same walk as for interstitials, without counted house positions or a backfill round: a
  // pass that ends resets the roadmap and waits.
  for (int guard = 0; guard < 1000; ++guard) {
    auto* m = map_of("video");
    if (!can_serve("video") || !m || (*m)["hooks"].empty()) return true;
    const int n = int((*m)["hooks"].size());
    int pos = counter_of(*m) + 1 > n ? 1 : counter_of(*m) + 1;
    if (starting_of(*m) == pos || text_of(*m, "mode") == "skipped") {
      if (auto again = retry_skipped(*m)) {
        pos = *again;
      } else {
        const double wait = any_at_cap(*m) ? preload_delay["video"] : end_of_pass_wait;
        reset_roadmap("video");
        set_preload_timer("video", wait);
        return false;
      }
    }
    (*m)["counter"] = pos;
    if (!starting_of(*m)) (*m)["starting_id"] = pos;
    Json& hook = *hook_at("video", pos);
    const std::string p = text_of(hook, "p");
    bool passed = false;
    if (displayed_of(hook) >= cap_of(hook)) {
      passed = true;
    } else if (in_no_fill_pause(hook, now(), no_fill_pause)) {
      passed = true;
    } else if (is_one(hook, "fpe") && p == text_of(*m, "last_provider_shown")) {
      passed = true;
      if (!(*m)["skipped"].is_array()) (*m)["skipped"] = Json::array();
      (*m)["skipped"].push_back(pos);
    }
    if (!passed && provider_ready(p)) {
      auto& a = adapters[p];
      // As with interstitials, listen_to is set before the load so that an immediate answer is not
      // lost.
      if (text_of(hook, "ty") == "rewarded_video" && a->offers("load_rewarded_video")) {
        (*m)["listen_to"] = p;
        a->load_rewarded_video(hook);
      }
      return true;
    }
  }
  LOG("video pass stopped: it went round too often");
  return false;
}

void Facade::show_video(const std::string& hook_name) {
  if (overrides.show_video) return overrides.show_video(hook_name);
  videos_shown.push_back(hook_name);
  if (!live || scripted_video(hook_name)) {
    // A bare facade answers what the test scripted, on the next frame.
    if (hold_video_results || !rt_) return;
    // Copied now, so a later change of the scripted result does not alter an answer already on its
    // way.
    const bool success = video_success;
    after(0, [success] {
      game::globals().rt->bus().post("rewarded_video_event", Json{{"action", "playback_ended"}, {"success", success}});
    });
    return;
  }
  auto* m = map_of("video");
  if (!can_serve("video") || !m || (*m)["hooks"].empty()) return;
  Json* hook = hook_at("video", counter_of(*m));
  // A refusal here posts no "playback_ended", so a caller that waits for one must ask for
  // readiness first.
  if (!hook || (*hook)["success"] != true) return;
  const std::string p = text_of(*hook, "p");
  if (!provider_ready(p) || text_of(*hook, "ty") != "rewarded_video" || !adapters[p]->offers("show_rewarded_video")) return;
  hide_banner(false, true);
  hide_panel(true);
  // Notes the time of this show under the placement's name, which is what video_readiness counts
  // against the caps. Saved at once, so the caps hold across a restart.
  if (!hook_name.empty()) {
    if (!data.contains(hook_name) || !data[hook_name].is_array()) data[hook_name] = Json::array();
    data[hook_name].push_back(now());
    save_data_file();
  }
  show_ad_loading_screen(true);
  set_fullscreen("rewarded");
  // Opens the way for one new answer. It must come before the adapter's call, or an end reported
  // within it would be swallowed.
  video_answered_ = false;
  last_video_hookname = hook_name.empty() ? "no_hookname_provided" : hook_name;
  last_video_shown_time = rt_ ? rt_->time_ms() : 0;
  Json shown = *hook;
  adapters[p]->show_rewarded_video(shown);
  if (Json* h = hook_at("video", counter_of(*m))) mark_shown(*m, *h);
}

VideoReadiness Facade::video_readiness(const std::string& hook_name, bool check_only) {
  VideoReadiness r;
  if (!initialized) r.reason = "not_initialized";
  else if (!show_rewarded) r.reason = "videos_disabled";
  if (!can_serve("video")) return {false, "not_initialized"};
  auto* m = map_of("video");
  if (!m || (*m)["hooks"].empty()) return {false, "bad_video_roadmap"};
  // A missing counter means the first position here, where counter_of alone would give 0.
  const int pos = m->contains("counter") && (*m)["counter"].is_number() ? counter_of(*m) : 1;
  Json* hook = hook_at("video", pos);
  if (!hook) return {false, "bad_hook_settings_" + std::to_string(pos)};
  const std::string p = text_of(*hook, "p");
  if (!provider_ready(p)) return {false, "bad_provider"};
  if (text_of(*hook, "ty") != "rewarded_video") return {false, "bad_type"};
  auto& a = adapters[p];
  if (!a->offers("is_rewarded_video_ready")) return {false, "missing_check_function"};
  r.ready = a->is_rewarded_video_ready(*hook);
  if (!r.ready) {
    r.reason = "no_fill";
    // A timer is set only when none is recorded, so repeated questions do not keep pushing the
    // load back. With check_only nothing is scheduled.
    if (!check_only && auto_load_video && !preload_timer_recorded("video")) set_preload_timer("video", 1);
    return r;
  }
  // Caps belong to a placement within this hook; without an entry for the name, the network's
  // readiness is the whole answer.
  if (hook_name.empty() || !hook->contains(hook_name) || !(*hook)[hook_name].is_object()) return r;
  const Json& caps = (*hook)[hook_name];
  // A cap that is absent or not a number counts as no cap (infinity).
  auto cap = [&](const char* key) {
    const auto n = caps.contains(key) ? number_of(caps[key]) : std::nullopt;
    return n.value_or(std::numeric_limits<double>::infinity());
  };
  const double day = cap("shows_per_day"), hour = cap("shows_per_hour");
  if (std::isinf(day) && std::isinf(hour)) return r;
  // A cap of zero switches the placement off, whichever of the two it is.
  if (day <= 0 || hour <= 0) return {false, "hookname_disabled"};
  int day_count = 0, hour_count = 0;
  if (data.contains(hook_name) && data[hook_name].is_array()) {
    const double t = now();
    Json kept = Json::array();
    for (const auto& v : data[hook_name]) {
      // With t at 100000, a show at 13000 is older than a day and dropped, one at 20000 counts for
      // the day only, and one at 97000 counts for both the day and the hour.
      if (!v.is_number() || v.get<double>() < t - 86400) continue;
      kept.push_back(v);
      ++day_count;
      if (v.get<double>() > t - 3600) ++hour_count;
    }
    // The file is written only when the log lost entries.
    if (kept.size() != data[hook_name].size()) {
      data[hook_name] = kept;
      save_data_file();
    }
  }
  if (day_count >= day) r = {false, "day_cap_reached"};
  // Tested last, so when both caps are reached the reason given is the hour's.
  if (hour_count >= hour) r = {false, "hour_cap_reached"};
  return r;
}

// The asking form: it records the question and may schedule a load. check_is_video_ready gives the
// same verdict without either, unless an override is set.
bool Facade::is_video_ready(const std::string& hook_name) {
  if (overrides.is_video_ready) return overrides.is_video_ready(hook_name);
  video_loads.push_back(hook_name);
  if (scripted_video(hook_name)) return true;
  if (!live) return false;
  return video_readiness(hook_name, false).ready;
}

bool Facade::check_is_video_ready(const std::string& hook_name) {
  if (scripted_video(hook_name)) return true;
  if (!live) return false;
  return video_readiness(hook_name, true).ready;
}

std::string Facade::video_not_ready_reason(const std::string& hook_name) {
  if (!live) return scripted_video(hook_name) ? "unknown" : "no_fill";
  return video_readiness(hook_name, true).reason;
}

// ---- panels ----

bool Facade::preload_panel(bool next) {
  // Steps like the banner walk, but a pass that comes back to its start sets no timer, so the next
  // attempt waits for another call.
  auto* m = map_of("panel");
  if (!can_serve("panel") || !m || (*m)["hooks"].empty()) return true;
  int counter = counter_of(*m);
  if (counter == 0) next = true;
  if (next) {
    const int n = int((*m)["hooks"].size());
    counter = counter + 1 > n ? 1 : counter + 1;
    if (starting_of(*m) == counter) {
      m->erase("starting_id");
      return false;
    }
    (*m)["counter"] = counter;
    if (!starting_of(*m)) (*m)["starting_id"] = counter;
  }
  Json* hook = hook_at("panel", counter);
  if (!hook) return true;
  const std::string p = text_of(*hook, "p");
  if (!in_no_fill_pause(*hook, now(), no_fill_pause) && provider_ready(p)) {
    if (text_of(*hook, "ty") == "panel" && adapters[p]->offers("load_panel")) adapters[p]->load_panel(*hook);
    return true;
  }
  // Each step forward fixes or meets starting_id, so this recursion ends after one round.
  return preload_panel(true);
}

bool Facade::show_panel(bool hide, bool keep_state) {
  // Only notes the wish to stay hidden; hide_panel is what takes a panel off the screen.
  if (hide) {
    keep_panel_hidden = true;
    return false;
  }
  if (!keep_state) keep_panel_hidden = false;
  if (keep_panel_hidden) return false;
  // Swallows one show after an interstitial that asked for no panel. It is tested after the hidden
  // flag, so a hidden panel does not use it up.
  if (panel_disabled_on_next_show) {
    panel_disabled_on_next_show = false;
    return false;
  }
  auto* m = map_of("panel");
  if (!can_serve("panel") || !m || (*m)["hooks"].empty()) return true;
  Json* hook = hook_at("panel", counter_of(*m));
  const std::string p = hook ? text_of(*hook, "p") : "";
  // When the current panel cannot be shown, the next one is loaded, and on_panel_event calls back
  // here once it has arrived.
  if (hook && (*hook)["success"] == true && provider_ready(p) && text_of(*hook, "ty") == "panel" &&
      adapters[p]->offers("show_panel"))
    adapters[p]->show_panel(*hook);
  else
    preload_panel(true);
  return true;
}

void Facade::hide_panel(bool keep_state) {
  if (!keep_state) keep_panel_hidden = true;
  auto* m = map_of("panel");
  if (!m) return;
  // Every hook's adapter is asked, since the visible panel may come from another position than the
  // current one.
  for (const auto& h : (*m)["hooks"]) {
    auto a = adapters.find(text_of(h, "p"));
    if (a != adapters.end() && a->second && a->second->offers("hide_panel")) a->second->hide_panel(h);
  }
}

}  // namespace game::lib_ads_v2
