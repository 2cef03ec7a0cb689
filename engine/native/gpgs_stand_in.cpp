/*
 * Plays a game-services plug-in by turning requests into recorded calls and working out each
 * result when its answer comes back. Requests with a listener go through answer(), the start and
 * the sign-in and sign-out calls through broadcast(), which posts to the event bus. Both take an
 * apply step that changes the saved state and can turn a success into a failure. A sign-in
 * succeeds only once init() has been answered, and the data requests only after a sign-in; those
 * two flags live in memory, while the account and the progress are saved.
 */
#include "engine/native/gpgs_stand_in.hpp"

#include "engine/core/runtime.hpp"

namespace engine::native {

namespace {
const char* kNotAvailable = "gpgs_not_available";

// An empty mode or info leaves its key out of the event, so a reader has to allow for either being
// absent.
Json event_of(const std::string& action, const std::string& mode, bool ok, const std::string& info) {
  Json e{{"action", action}, {"status", ok ? "success" : "error"}};
  if (!mode.empty()) e["mode"] = mode;
  if (!info.empty()) e["info"] = info;
  return e;
}
}  // namespace

GpgsStandIn::GpgsStandIn(Runtime& rt, const Paths& paths) : PluginStandIn(rt, paths, "gpgs") {
  check_state({{"account", Json::value_t::boolean},
               {"unavailable", Json::value_t::boolean},
               {"achievements", Json::value_t::object, -1e15, 1e15, Json::value_t::number_float},
               {"unlocked", Json::value_t::object, -1e15, 1e15, Json::value_t::boolean},
               {"leaderboards", Json::value_t::object, -1e15, 1e15, Json::value_t::number_float},
               {"snapshots", Json::value_t::object, -1e15, 1e15, Json::value_t::object, {{"contents", Json::value_t::string}, {"description", Json::value_t::string}}}});
  // The requests below index and walk these maps without checking their type, so a fresh state
  // gets empty objects here.
  for (const char* k : {"achievements", "leaderboards", "snapshots"})
    if (!state()[k].is_object()) state()[k] = Json::object();
}

// Read from the state at each use, so a change of the key during a run counts from the next check
// on.
bool GpgsStandIn::unavailable() const { return state().value("unavailable", false) == true; }

// apply runs when the answer comes, not when the request is made, so it sees the state and the
// connection of that later moment.
void GpgsStandIn::answer(const std::string& method, const std::string& action, const std::string& mode, Json args,
                         std::function<bool(Json&, std::string&)> apply, Listener listener) {
  // The listener is not called here: the refusal goes out on the bus as action "request" with this
  // call's mode. The call is still recorded under its own name first.
  if (unavailable()) {
    record(method, args);
    broadcast("request", "request", mode, Json::object(), [](std::string& info) {
      info = kNotAvailable;
      return false;
    });
    return;
  }
  call(method, std::move(args), nullptr,
       [this, action, mode, apply = std::move(apply), listener = std::move(listener)](const StandInAnswer& a) {
         Json data = a.value;
         std::string info = a.error;
         bool ok = a.ok;
         // apply starts from the value and error that came with the answer. It is skipped when the
         // answer is already a failure, and it refuses by setting info and returning false.
         if (ok && apply) ok = apply(data, info);
         Json e = event_of(action, mode, ok, info);
         if (ok && !data.is_null()) e["data"] = data;
         if (listener) listener(e);
       });
}

void GpgsStandIn::broadcast(const std::string& method, const std::string& action, const std::string& mode, Json args,
                            std::function<bool(std::string&)> apply) {
  call(method, std::move(args), nullptr, [this, action, mode, apply = std::move(apply)](const StandInAnswer& a) {
    std::string info = a.error;
    bool ok = a.ok;
    if (ok && apply) ok = apply(info);
    Json e = event_of(action, mode, ok, info);
    runtime().bus().post("gpgs_event", e);
  });
}

void GpgsStandIn::init() {
  broadcast("init", "init", "", Json::object(), [this](std::string& info) {
    if (unavailable()) {
      // Two events go out on this path, in this order: the availability news, then the failed
      // "init" that broadcast() posts once this step returns.
      Json news = event_of("availability", "", false, kNotAvailable);
      runtime().bus().post("gpgs_event", news);
      info = kNotAvailable;
      return false;
    }
    started_ = true;
    return true;
  });
}

void GpgsStandIn::SetDebugMode(bool on) { record("SetDebugMode", {{"on", on}}); }

void GpgsStandIn::sign_in(const Json& options) {
  const bool silent = options.value("silent", false);
  broadcast("sign_in", "sign_in", silent ? "silent" : "", options, [this, silent](std::string& info) {
    if (!started_ || unavailable()) {
      info = kNotAvailable;
      return false;
    }
    // A silent sign-in needs the account mark left by an earlier interactive one. The mark is
    // saved, so it may come from a previous run.
    if (silent && state().value("account", false) != true) {
      info = "SIGN_IN_REQUIRED";
      return false;
    }
    state()["account"] = true;
    save_state();
    connected_ = true;
    return true;
  });
}

void GpgsStandIn::sign_out(const Json& options) {
  broadcast("sign_out", "sign_out", "", options, [this, options](std::string&) {
    connected_ = false;
    // A plain sign-out keeps the account, so a silent sign-in still works afterwards; after
    // full_signout the next one has to be interactive.
    if (options.value("full_signout", false)) state()["account"] = false;
    save_state();
    return true;
  });
}

namespace {
// Gives an id usable as a map key. A number is written out as text, so 7 and "7" name the same
// entry; a missing key gives an empty id.
std::string id_of(const Json& options, const char* key) {
  auto it = options.find(key);
  if (it == options.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}
}  // namespace

void GpgsStandIn::achievements_increment(const Json& options, Listener listener) {
  answer("achievements_increment", "achievements", "increment", options, [this, options](Json&, std::string& info) {
    if (!connected_) return info = "SIGN_IN_REQUIRED", false;
    auto& a = state()["achievements"][id_of(options, "achievement_id")];
    // Steps add up over calls: 3 and then 2 leave 5. The first call has nothing to add to and
    // stores its steps as they are.
    a = a.is_number() ? a.get<double>() + options.value("steps", 0.0) : options.value("steps", 0.0);
    save_state();
    return true;
  }, std::move(listener));
}

void GpgsStandIn::achievements_unlock(const Json& options, Listener listener) {
  answer("achievements_unlock", "achievements", "unlock", options, [this, options](Json&, std::string& info) {
    if (!connected_) return info = "SIGN_IN_REQUIRED", false;
    state()["unlocked"][id_of(options, "achievement_id")] = true;
    save_state();
    return true;
  }, std::move(listener));
}

void GpgsStandIn::achievements_load(const Json& options, Listener listener) {
  answer("achievements_load", "achievements", "load", options, [this](Json& data, std::string& info) {
    if (!connected_) return info = "SIGN_IN_REQUIRED", false;
    if (!data.is_null()) return true;  // a scripted fill
    // A saved {"a": 5} becomes [{"id": "a", "currentSteps": 5}].
    data = Json::array();
    for (const auto& [id, steps] : state()["achievements"].items()) data.push_back({{"id", id}, {"currentSteps", steps}});
    return true;
  }, std::move(listener));
}

void GpgsStandIn::achievements_show() { record("achievements_show"); }

void GpgsStandIn::leaderboards_submit(const Json& options, Listener listener) {
  answer("leaderboards_submit", "leaderboards", "submit", options, [this, options](Json&, std::string& info) {
    if (!connected_) return info = "SIGN_IN_REQUIRED", false;
    auto& best = state()["leaderboards"][id_of(options, "leaderboard_id")];
    const double score = options.value("score", 0.0);
    // Keeps the highest score: after 50, a 40 changes nothing and a 70 replaces it. A first score
    // is stored whatever its value, even below zero.
    if (!best.is_number() || best.get<double>() < score) best = score;
    save_state();
    return true;
  }, std::move(listener));
}

void GpgsStandIn::leaderboards_show(const Json& options) { record("leaderboards_show", options); }

void GpgsStandIn::snapshots_open(const Json& options, Listener listener) {
  answer("snapshots_open", "snapshots", "open", options, [this, options](Json& data, std::string& info) {
    if (!connected_) return info = "SIGN_IN_REQUIRED", false;
    if (!data.is_null()) return true;
    auto& shots = state()["snapshots"];
    const std::string name = id_of(options, "filename");
    if (!shots.contains(name)) {
      if (!options.value("create", false)) return info = "SNAPSHOT_NOT_FOUND", false;
      // Saved at once, so the next open finds the new snapshot even without create.
      shots[name] = {{"contents", ""}, {"description", ""}};
      save_state();
    }
    data = shots[name];
    return true;
  }, std::move(listener));
}

void GpgsStandIn::snapshots_save(const Json& options, Listener listener) {
  answer("snapshots_save", "snapshots", "save", options, [this, options](Json&, std::string& info) {
    if (!connected_) return info = "SIGN_IN_REQUIRED", false;
    auto& shots = state()["snapshots"];
    const std::string name = id_of(options, "filename");
    if (!shots.contains(name) && !options.value("create", false)) return info = "SNAPSHOT_NOT_FOUND", false;
    // Replaces the whole entry: a save that gives no description clears the one stored before.
    shots[name] = {{"contents", options.value("contents", "")}, {"description", options.value("description", "")}};
    save_state();
    return true;
  }, std::move(listener));
}

void GpgsStandIn::snapshots_show(const Json& options) { record("snapshots_show", options); }

}  // namespace engine::native
