/*
 * Connects the game to the store's game services through a plug-in object that is made only on
 * enabled "play" builds. The constructor's timer runs init, which puts the "gpgs_event" listener
 * on the bus and then starts the plug-in; on_gpgs_event keeps the state flags and completes
 * sign-in and sign-out. Score, achievement and snapshot calls pass signed_in first, which also
 * proves that plugin_ is not null. Those that expect an answer hand over a lambda that checks the
 * life token and the answer's mode before it acts.
 */
#include "game/services/lib_gpgs_v3.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/paths.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_gpgs_v3 {

static engine::log::Logger LOG{"LIB_GPGS_V3"};

using lib_gamenetworks::report;

namespace {
const Json& settings() { return globals().zerilo_settings; }
// Answers to single calls count only "error" as a failure; on_gpgs_event uses failed_any, which
// takes "fatal_error" as well.
bool failed(const Json& e) { return utils::text_field(e, "status") == "error"; }
bool failed_any(const Json& e) {
  const std::string s = utils::text_field(e, "status");
  return s == "error" || s == "fatal_error";
}
}  // namespace

// When a setting or the runtime is missing, plugin_ stays null, so is_connected stays false and
// the calls guarded by signed_in stop there.
Backend::Backend() {
  auto* rt = globals().rt;
  // The desktop is a native build, never the engine's simulator.
  if (utils::is_true(settings(), "game_services_enabled") && utils::is_true(settings(), "vantorEnterprise") &&
      utils::text_field(settings(), "targetPlatform") == "play" && rt)
    plugin_ = std::make_unique<engine::native::GpgsStandIn>(
        *rt, engine::native::Paths({globals().documents_dir, globals().resource_dir, {}}));
  autoinit_timer = lib_gamenetworks::start_later(100, life_, [this] {
    autoinit_timer = 0;
    init();
  }, "gpgs autoinit");
}

// Its timer and listener check the life token: nothing to undo here.
Backend::~Backend() = default;

bool Backend::init() {
  if (utils::text_field(settings(), "targetPlatform") != "play") {
    LOG("init: not a play build");
    return false;
  }
  // initializing covers the time from this call to the "init" or "plugin" event that clears it, so
  // a second start in between is refused. After a failed "init" event both flags are false and
  // init may run again.
  if (initialized || initializing) {
    LOG("Already initialized or init in progress");
    return false;
  }
  initializing = true;
  // The listener has to be on the bus before the plug-in starts, or an event sent during
  // plugin_->init() would be missed.
  start(true);
  if (plugin_) {
    plugin_->SetDebugMode(utils::is_true(settings(), "debug"));
    plugin_->init();
  }
  return true;
}

void Backend::start(bool on) {
  auto* rt = globals().rt;
  if (!rt) return;
  // Removing first keeps at most one listener however often start(true) is called; start(false)
  // does only this part and leaves none.
  rt->bus().remove(listener_);
  listener_ = 0;
  // The destructor does not take the listener off the bus, and the lambda holds a plain this. The
  // weak token is what stops a late event from touching a destroyed backend.
  std::weak_ptr<int> alive = life_;
  if (on) listener_ = rt->bus().add("gpgs_event", [this, alive](Json& e) {
    if (!alive.expired()) on_gpgs_event(e);
  });
}

void Backend::on_gpgs_event(const Json& e) {
  const std::string action = utils::text_field(e, "action");
  const bool bad = failed_any(e);
  if (action == "plugin") {
    initializing = false;
  } else if (action == "request") {
    if (bad && utils::text_field(e, "info") == "gpgs_not_available") {
      // Set before the call below, since show_unavailable_alert returns at once while the flag is
      // false.
      gpgs_unavailable = true;
      show_unavailable_alert();
    }
  } else if (action == "init") {
    initialized = !bad;
    report("initialized", initialized);
    initializing = false;
  } else if (action == "sign_in") {
    // The stored id is taken out and zeroed before the report, so a new login started while the
    // report is handled keeps its own callback. With 7 stored, cb is 7 and login_callback is
    // already 0 when the report goes out.
    const int cb = login_callback;
    login_callback = 0;
    report(utils::text_field(e, "mode") == "silent" ? "signin" : "user_signin", !bad, std::nullopt, nullptr, cb);
  } else if (action == "sign_out") {
    const int cb = logout_callback;
    logout_callback = 0;
    if (!bad) report("user_signout", true, std::nullopt, nullptr, cb);
    else LOG("sign-out failed");
  } else if (action == "availability") {
    // Each availability event replaces both values: a good one clears the flag and the error text,
    // a bad one keeps its info for the alert to show in brackets.
    gpgs_unavailable = bad;
    gpgs_unavailable_error = bad ? utils::text_field(e, "info") : "";
  } else {
    if (utils::is_true(settings(), "debug")) LOG(action + " news");
  }
}

void Backend::show_unavailable_alert() {
  if (!gpgs_unavailable) return;
  engine::native::AlertOptions o;
  o.title = lib_gamenetworks::text_of("gs_services_title");
  o.text = lib_gamenetworks::text_of("gs_services_unavailable");
  if (!gpgs_unavailable_error.empty()) o.text += "\n(" + gpgs_unavailable_error + ")";
  o.buttons = {lib_gamenetworks::text_of("gs_ok")};
  lib_system_ui::show_alert(std::move(o), nullptr);
}

bool Backend::is_connected(bool do_report) {
  // A finished start is not enough: the plug-in must exist and itself say that it is connected.
  const bool c = initialized && plugin_ && plugin_->is_connected();
  if (do_report) report("check_signin", c);
  return c;
}

bool Backend::signed_in() {
  if (is_connected()) return true;
  LOG("User not signed in");
  return false;
}

void Backend::login(bool user_initiated, int callback) {
  if (!initialized) {
    LOG("not initialized");
    if (user_initiated) show_unavailable_alert();
    lib_gamenetworks::answer_callback(callback, false);
    return;
  }
  if (is_connected()) {
    LOG("USER ALREADY LOGGED IN");
    lib_gamenetworks::answer_callback(callback, false);
    return;
  }
  // Stored before the request, so that a "sign_in" event arriving during the call would already
  // find it. The answer comes through on_gpgs_event, not from here.
  login_callback = callback;
  plugin_->sign_in({{"silent", !user_initiated}});
}

void Backend::logout(bool full, int callback) {
  if (!signed_in()) return;
  plugin_->sign_out(full ? Json{{"full_signout", true}} : Json::object());
  report("signout", true);
  logout_callback = callback;
}

void Backend::show_leaderboard(const std::string& id) {
  if (!signed_in()) return;
  plugin_->leaderboards_show(id.empty() ? Json::object() : Json{{"leaderboard_id", id}});
}

void Backend::submit_leaderboard_score(const std::string& id, double score, const std::string& key) {
  // A score that cannot be sent is still reported, with its key and value, so the receiver can
  // tell which one failed.
  if (!signed_in()) return report("set_high_score", false, key, score);
  if (id.empty()) return LOG("no leaderboard id");
  std::weak_ptr<int> alive = life_;
  plugin_->leaderboards_submit({{"leaderboard_id", id}, {"score", score}}, [alive, key, score](const Json& e) {
    // The captured values are copies, and report is a free function, so this lambda needs no this;
    // the token check only drops answers that come after the backend is gone.
    if (alive.expired() || utils::text_field(e, "mode") != "submit") return;
    report("set_high_score", !failed(e), key, score);
  });
}

void Backend::show_achievements() {
  if (signed_in()) plugin_->achievements_show();
}

void Backend::increment_achievement(const std::string& id, const Json& steps_in, const std::string& key) {
  // Anything that is not a number counts as one step: null and the text "3" both give 1, while 2.5
  // stays 2.5.
  double steps = steps_in.is_number() ? steps_in.get<double>() : 1;
  if (!signed_in()) return report("increment_achievement", false, key, steps);
  if (id.empty()) return LOG("no achievement id");
  // Steps of 0 or -2 end here with a log line and no report. The sign-in check runs earlier, so
  // the same call made while signed out does report a failure.
  if (steps <= 0) return LOG("Steps value shoud be a positive number.");
  std::weak_ptr<int> alive = life_;
  plugin_->achievements_increment({{"achievement_id", id}, {"steps", steps}}, [alive, key, steps](const Json& e) {
    if (alive.expired() || utils::text_field(e, "mode") != "increment") return;
    report("increment_achievement", !failed(e), key, steps);
  });
}

void Backend::unlock_achievement(const std::string& id, const std::string& key) {
  if (!signed_in()) return report("unlock_achievement", false, key);
  std::weak_ptr<int> alive = life_;
  plugin_->achievements_unlock({{"achievement_id", id}}, [alive, key](const Json& e) {
    if (alive.expired() || utils::text_field(e, "mode") != "unlock") return;
    if (!failed(e)) report("unlock_achievement", true, key);
    else LOG("unlock failed: " + key);
  });
}

void Backend::load_achievements(bool reload) {
  if (!signed_in()) return report("get_achievements", false);
  std::weak_ptr<int> alive = life_;
  plugin_->achievements_load({{"reload", reload}}, [alive](const Json& e) {
    if (alive.expired() || utils::text_field(e, "mode") != "load") return;
    auto d = e.find("data");
    if (failed(e) || d == e.end() || !d->is_array()) return report("get_achievements", false);
    // Turns the list into one object from id to steps done, sent as JSON text:
    // [{"id":"a","currentSteps":3},{"id":"b"}] becomes {"a":3,"b":0}. Entries without an id are
    // skipped.
    Json steps = Json::object();
    for (const auto& a : *d)
      if (a.is_object() && a.contains("id")) steps[utils::text_field(a, "id", a["id"].dump())] = a.value("currentSteps", Json(0));
    report("get_achievements", true, steps.dump());
  });
}

void Backend::submit_event(const std::string&, double, const std::string&) { LOG("submit_event: not supported"); }

void Backend::show_snapshots_dialog(const std::string& title) {
  if (!signed_in()) return;
  plugin_->snapshots_show({{"title", title.empty() ? "My Savegames" : title},
                           {"allow_add", false},
                           {"allow_delete", false},
                           {"limit", 5}});
}

void Backend::save_snapshot(const std::string& name, const std::string& data, const std::string& description,
                            bool autosave) {
  if (!signed_in()) {
    // Failed autosaves stay silent throughout this method; only a save the player asked for
    // reports its result.
    if (!autosave) report("save_game", false, "not_signed_in");
    return;
  }
  if (name.empty() || data.empty()) return;
  std::weak_ptr<int> alive = life_;
  // The stored snapshot is opened before anything is written, so that an autosave can compare
  // levels. It is not created here; the save below does that.
  plugin_->snapshots_open({{"filename", name}, {"create", false}}, [this, alive, name, data, description,
                                                                   autosave](const Json& e) {
    if (alive.expired() || utils::text_field(e, "mode") != "open") return;
    const std::string info = utils::text_field(e, "info");
    // A missing snapshot is the normal state before the first save, so it goes on to the write
    // instead of failing.
    if (failed(e) && info != "SNAPSHOT_NOT_FOUND") {
      if (!autosave) report("save_game", false, info);
      return;
    }
    if (autosave && !failed(e)) {
      const std::string contents = e.contains("data") ? utils::text_field(e["data"], "contents") : "";
      if (!contents.empty()) {
        const Json meta = lib_backup::get_info({{"data", contents}, {"encoded", true}});
        const Json* level = lib_stats::get_stats_data("level", true);
        // Keeps an autosave from replacing further progress: local level 4 against 9 in the cloud
        // stops here, while 9 against 9 is saved. If either level is missing or not a number, the
        // save goes ahead. A manual save skips this test.
        if (meta.is_object() && meta.contains("level") && meta["level"].is_number() && level && level->is_number() &&
            level->get<double>() < meta["level"].get<double>()) {
          LOG("the cloud keeps a higher level; not saved");
          return;
        }
      }
    }
    plugin_->snapshots_save({{"description", description}, {"filename", name}, {"create", true}, {"contents", data}},
                            [alive, autosave](const Json& r) {
                              if (alive.expired() || utils::text_field(r, "mode") != "save" || autosave) return;
                              report("save_game", !failed(r));
                            });
  });
}

void Backend::open_snapshot(const std::string& name, bool check, int callback, bool silent) {
  // Success and failure can go out under different names. A silent check reports "check_load_game"
  // when it works but "load_silent" when it fails; a check that is not silent uses
  // "check_load_game" for both.
  const std::string plain = check ? "check_load_game" : "load_game";
  const std::string failure = silent ? "load_silent" : plain;
  if (!signed_in()) return report(failure, false, "not_signed_in", nullptr, callback);
  if (name.empty()) return LOG("open_snapshot: no name");
  std::weak_ptr<int> alive = life_;
  plugin_->snapshots_open({{"filename", name}, {"create", false}}, [alive, plain, failure, callback](const Json& e) {
    if (alive.expired() || utils::text_field(e, "mode") != "open") return;
    if (failed(e)) return report(failure, false, utils::text_field(e, "info"), nullptr, callback);
    auto d = e.find("data");
    // An answer without a data object holds no game to load, so it counts as a failure even though
    // its status is not "error".
    if (d == e.end() || !d->is_object()) return report(failure, false, std::nullopt, nullptr, callback);
    report(plain, true, utils::text_field(*d, "contents"), Json(utils::text_field(*d, "description")), callback);
  });
}

void Backend::load_snapshots(bool) { LOG("load_snapshots: not supported"); }
void Backend::delete_snapshot(const std::string&) { LOG("delete_snapshot: not supported"); }

}  // namespace game::lib_gpgs_v3
