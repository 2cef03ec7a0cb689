/*
 * Keeps a series of local reminders scheduled through the platform's plug-in. init() checks the
 * settings and the start conditions, then arms a timer that calls register_notifications(); that
 * function cancels the old series, draws the texts and passes each to schedule_position(), at once
 * or through spaced timers. After init() the application's events lead back in: a resume after a
 * long absence schedules the series again. The plug-in, the timers and the start flags sit in one
 * State held by globals(), so the free functions here all work on the same data.
 */
#include "game/services/lib_notification.hpp"

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/notifications_stand_in.hpp"
#include "engine/native/paths.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_notification {

static engine::log::Logger LOG{"LIB_NOTIFICATION"};

namespace {
const char* kSpacedTag = "schedule_notification_timer_tag";

struct State {
  bool initialized = false;
  // Tells "not chosen yet" from "chosen, and this build has none", so a null plug-in is not looked
  // for again at each call.
  bool plugin_chosen = false;
  std::unique_ptr<engine::native::NotificationsStandIn> plugin;
  engine::TimerId register_timer = 0;
  // Timers of a spaced series. cancel_notifications() needs their ids to stop the positions that
  // have not reached the plug-in yet.
  std::vector<engine::TimerId> spaced;
  // When the start was first asked for on "itunes"; push_notifications_delay is counted from here.
  // It is held in memory, so the count begins anew with a new State.
  std::optional<double> first_run;
  std::optional<double> suspended_at;
  double spacing_ms = 0;
  std::uint64_t app_listener = 0;
  std::function<void(const std::string&, const Json&)> smart;
};
State& state() { return globals().module<State>(); }
const Json& settings() { return globals().zerilo_settings; }
bool on(const char* key) { return utils::is_true(settings(), key); }
std::string platform() { return utils::text_field(settings(), "targetPlatform"); }
bool itunes() { return platform() == "itunes"; }
bool session_on() { return utils::is_true(globals().session, "notifications"); }

// The maker's plug-in on the Android stores' native builds, the platform's on "itunes" (the
// desktop is never the simulator); none elsewhere.
void choose_plugin() {
  auto& s = state();
  if (s.plugin_chosen) return;
  // Set ahead of the checks below, so the first call settles the matter and a setting changed
  // later does not bring in another plug-in.
  s.plugin_chosen = true;
  const std::string p = platform();
  const bool maker = (p == "play" || p == "amazon" || p == "huawei") && on("vantorEnterprise");
  if ((!maker && p != "itunes") || !globals().rt) return;
  s.plugin = std::make_unique<engine::native::NotificationsStandIn>(
      *globals().rt, engine::native::Paths({globals().documents_dir, globals().resource_dir, {}}));
  if (maker) {
    s.plugin->SetDebugMode(on("debug"));
    s.plugin->SetExactMode(false);
  }
}

// Holds back the start on "itunes" until push_notifications_delay has passed since the first
// request. With a delay of 60, a first call at time 0 notes the time and answers false, one at 59
// is still refused, and one at 60 passes. The pass is saved in the session, so later calls go
// straight through the first test.
bool start_allowed() {
  const double delay = settings().value("push_notifications_delay", 0.0);
  if (!itunes() || !(delay > 0) || utils::is_true(globals().session, "notifications_alert_shown")) return true;
  if (globals().notifications_init_blocked) {
    LOG("notifications_init_blocked");
    return false;
  }
  auto& s = state();
  const double now = lib_stats::now();
  if (!s.first_run) s.first_run = now;
  if (now - *s.first_run < delay) return false;
  globals().session["notifications_alert_shown"] = true;
  utils::saveSession();
  return true;
}

void schedule_position(std::size_t i, const Json& record) {
  auto* p = state().plugin.get();
  if (!p) return LOG("Native lib not available");
  // In debug the positions 0, 1 and 2 come after 20, 40 and 60 s in place of 1, 6 and 12 hours.
  // The index must stay below the 16 entries of time_def.
  const double delay = on("debug") ? 20.0 * static_cast<double>(i + 1) : time_def[i];
  const std::string text = utils::text_field(record, "alert");
  int id = 0;
  // On "itunes" the whole configured record goes along, with text and delay written over it;
  // elsewhere the plug-in gets these two fields alone.
  if (itunes()) {
    Json options = record;
    options["text"] = text;
    options["delay"] = delay;
    id = p->schedule_notification(options);
  } else {
    id = p->schedule_notification({{"text", text}, {"delay", delay}});
  }
  LOG("scheduled " + std::to_string(id));
}

void on_app_event(engine::AppEvent e) {
  auto& desc = globals().utils.error_description;
  // The description stands while the event is being handled and is cleared at the end, so an error
  // reported in between can name the event.
  desc = std::string("Notification: ") + engine::to_string(e) + " " + std::to_string(globals().rt->time_ms());
  auto& s = state();
  if (e == engine::AppEvent::exit) {
    set_smart_notifications("all");
  } else if (e == engine::AppEvent::suspend) {
    s.suspended_at = lib_stats::now();
    set_smart_notifications("all");
  } else if (e == engine::AppEvent::resume) {
    if (on("push_notifications")) {
      if (itunes() && s.plugin) s.plugin->set_badge(0);
      // The comparison is strict: 1800 s away keeps the series and 1801 s replaces it. The
      // absolute value makes a clock that was set back by more than that count as well.
      if (s.suspended_at && std::abs(lib_stats::now() - *s.suspended_at) > kResumeAfter) register_notifications();
    }
    set_smart_notifications("clear");
  }
  desc.clear();
}
}  // namespace

bool is_loaded() { return settings::flag(globals().zerilo_settings, "push_notifications"); }

engine::native::NotificationsStandIn* plugin() {
  choose_plugin();
  return state().plugin.get();
}

bool init(const Json& options) {
  auto& s = state();
  choose_plugin();
  // Both switches must be on: the setting of the build and the player's own in the session.
  if (!on("push_notifications") || !session_on()) {
    LOG("Local notifications disabled.");
  } else if (s.initialized) {
    LOG("already initialized");
  } else if (!start_allowed()) {
    LOG("Can not initialize at this time");
  } else {
    // Set before the timer is armed, since register_notifications() would otherwise call init()
    // again when it runs.
    s.initialized = true;
    double wait = 0;
    if (itunes()) {
      if (s.plugin) s.plugin->set_badge(0);
      wait = 1000;
    }
    // A given register_delay replaces the default wait, which is 0 ms, or 1000 ms on "itunes".
    if (options.contains("register_delay") && options["register_delay"].is_number())
      wait = options["register_delay"].get<double>();
    auto* rt = globals().rt;
    // register_notifications() passes dont_register when it starts the module itself, as it
    // schedules the series right afterwards.
    if (options.value("dont_register", false) != true && rt) {
      if (s.register_timer) rt->timers().cancel(s.register_timer);
      s.register_timer = rt->timers().after(wait, [](const engine::TimerEvent&) {
        state().register_timer = 0;
        register_notifications();
      }, 1, "notifications register");
    }
    if (rt) {
      if (s.app_listener) rt->remove_app_listener(s.app_listener);
      s.app_listener = rt->on_app_event(on_app_event);
    }
  }
  // The block lasts for one call at most: it is lifted whichever branch was taken above.
  globals().notifications_init_blocked = false;
  return s.initialized;
}

// set_notification() asks for a started module; register_notifications() does not, because it can
// start the module itself.
bool notifications_enabled(bool needs_initialisation) {
  if (!on("push_notifications")) return LOG("notifications_enabled: notifications disabled"), false;
  if (!session_on()) return LOG("notifications_enabled: notifications disabled in session"), false;
  if (needs_initialisation && !state().initialized)
    return LOG("notifications_enabled: notifications not initialized"), false;
  return true;
}

// The waiting timers go first, or a spaced position could still be scheduled after the plug-in was
// emptied. The switches are not consulted, so this also works once the player has turned the
// reminders off.
void cancel_notifications() {
  auto& s = state();
  if (auto* rt = globals().rt)
    for (auto id : s.spaced) rt->timers().cancel(id);
  s.spaced.clear();
  if (auto* p = plugin()) p->cancel_all();
  else LOG("Native lib not available");
}

bool register_notifications() {
  if (!notifications_enabled()) return false;
  auto& s = state();
  if (!s.initialized && !init({{"dont_register", true}})) {
    LOG("register: notifications not initialized");
    return false;
  }
  // Comes before the list is looked at, so an empty or malformed list still removes the earlier
  // series and answers true.
  cancel_notifications();
  const Json list = settings().value("notifications", Json::array());
  if (!list.is_array()) return true;
  const std::size_t n = list.size();
  // With 3 texts the series has 3 positions, or all 16 when duplicates are allowed.
  const std::size_t count = on("push_notifications_duplicates") ? time_def.size() : std::min(n, time_def.size());
  // Without this return, duplicates with no texts would ask for 16 draws from an empty pool.
  if (n == 0) return true;
  const Json* texts = globals().curr_lang.contains("notifications") && globals().curr_lang["notifications"].is_array()
                          ? &globals().curr_lang["notifications"]
                          : nullptr;
  std::vector<std::size_t> pool;
  auto* rt = globals().rt;
  // The reminders are drawn from a source of their own, so that scheduling them leaves the
  // game's random sequence (and every seeded replay of play) as it was.
  engine::Random draw(rt ? static_cast<std::uint64_t>(rt->device_clock().seconds()) : 1);
  for (std::size_t i = 0; i < count; ++i) {
    // Refilled when it has run out, so no text repeats before all have been used. Ten texts with
    // duplicates fill positions 0 to 9 with ten different ones, and 10 to 15 with six from a
    // second round.
    if (pool.empty())
      for (std::size_t k = 0; k < n; ++k) pool.push_back(k);
    const std::size_t at = static_cast<std::size_t>(draw(0, static_cast<long long>(pool.size()) - 1));
    const std::size_t index = pool[at];
    pool.erase(pool.begin() + static_cast<long>(at));
    Json record = list[index].is_object() ? list[index] : Json::object();
    // The language's list runs parallel to the configured one, so the same index finds the
    // translation. A record past its end keeps its own "alert".
    if (texts && index < texts->size()) record["alert"] = utils::text_field((*texts)[index], "text");
    // A spacing of 1000 hands position 0 to the plug-in after 1 s and position 1 after 2 s. The
    // callback holds a copy of the record, which is gone from the loop by then.
    if (s.spacing_ms > 0 && rt) {
      s.spaced.push_back(rt->timers().after(s.spacing_ms * static_cast<double>(i + 1),
                                            [i, record](const engine::TimerEvent&) { schedule_position(i, record); }, 1,
                                            kSpacedTag));
    } else {
      schedule_position(i, record);
    }
  }
  return true;
}

void set_schedule_delay(const Json& ms) {
  if (ms.is_number() && ms.get<double>() > 0) state().spacing_ms = ms.get<double>();
  else LOG("ERROR: bad argument passed to set_schedule_delay: " + ms.dump());
}

int set_notification(const Json& params) {
  if (!notifications_enabled(true)) return 0;
  if (!params.is_object() || !params.contains("text") || !params.contains("delay")) {
    LOG("set_notification - bad params");
    return 0;
  }
  if (itunes()) return 0;
  auto* p = plugin();
  if (!p) {
    LOG("Native lib not available");
    return 0;
  }
  return p->schedule_notification(params);
}

void clear_notifications(const Json& arg) {
  if (itunes()) return;
  if (auto* p = plugin()) p->clear_notifications(arg);
}

void set_smart_notifications(const std::string& mode, const Json& arg) {
  if (on("push_notifications_smart") && state().smart) state().smart(mode, arg);
}

void set_smart_notifications_func(std::function<void(const std::string&, const Json&)> fn) {
  state().smart = std::move(fn);
}

}  // namespace game::lib_notification
