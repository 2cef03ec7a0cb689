#include "engine/native/remote_services_stand_in.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/core/json_file.hpp"
#include "engine/native/paths.hpp"

namespace engine::native {
namespace {

Json calls_json(const std::vector<StandInCall>& calls) {
  Json out = Json::array();
  for (const auto& c : calls) out.push_back({{"method", c.method}, {"args", c.args}, {"time_ms", c.time_ms}});
  return out;
}

}  // namespace

// ---- remote values ----

FirebaseStandIn::FirebaseStandIn(Runtime& rt, const Paths& paths) : PluginStandIn(rt, paths, "firebase") {
  check_state({{"values", Json::value_t::object}});
  if (state().contains("values") && state()["values"].is_object()) {
    fetched_ = state()["values"];
  } else if (auto p = paths.path_for("firebase_remote_config.json")) {
    // The error code keeps exists from throwing. A file that is absent, does not parse or is not
    // an object leaves fetched_ empty, so a later fetch answers "failed".
    std::error_code ec;
    if (std::filesystem::exists(*p, ec))
      if (auto j = read_json(*p); j && j->is_object()) fetched_ = *j;
  }
}

// Rewrites the whole list each time, and has to run after record or call for the newest entry to
// be in the file.
void FirebaseStandIn::keep_calls() {
  state()["calls"] = calls_json(calls());
  save_state();
}

// Anything but an object counts as no values. The empty object is saved too, and the next start
// then takes it instead of looking for the developer's file.
void FirebaseStandIn::set_values(const Json& values) {
  fetched_ = values.is_object() ? values : Json::object();
  state()["values"] = fetched_;
  save_state();
}

void FirebaseStandIn::SetDebugMode(bool on) {
  record("SetDebugMode", {{"on", on}});
  keep_calls();
}

void FirebaseStandIn::init_remote_config() {
  record("init_remote_config");
  keep_calls();
}

void FirebaseStandIn::fetch_remote_config(std::function<void(const std::string&)> done) {
  // Decided at the time of the call: values set before the answer arrives do not change it.
  const bool any = !fetched_.empty();
  call("fetch_remote_config", Json::object(), any ? "success" : "failed", [done](const StandInAnswer& a) {
    if (!done) return;
    done(a.ok && a.value.is_string() ? a.value.get<std::string>() : "failed");
  });
  keep_calls();
}

void FirebaseStandIn::set_remote_config_defaults(const Json& defaults) {
  record("set_remote_config_defaults", {{"defaults", defaults}});
  if (defaults.is_object()) defaults_ = defaults;
  keep_calls();
}

void FirebaseStandIn::set_remote_config_cache_expiration(const Json& value) {
  record("set_remote_config_cache_expiration", {{"value", value}});
  keep_calls();
}

Json FirebaseStandIn::get_remote_config_value(const std::string& key, const std::string& kind) {
  record("get_remote_config_value", {{"key", key}, {"kind", kind}});
  // A fetched value wins over a default even when it does not convert to the asked kind.
  const Json* v = fetched_.contains(key) ? &fetched_[key] : defaults_.contains(key) ? &defaults_[key] : nullptr;
  if (!v) return nullptr;
  if (kind == "string") return v->is_string() ? *v : Json(v->dump());
  if (kind == "boolean") {
    if (v->is_boolean()) return *v;
    // Other text, such as "yes", gives false rather than null.
    if (v->is_string()) return v->get<std::string>() == "true" || v->get<std::string>() == "1";
    if (auto n = json_number(*v)) return *n != 0;
    return nullptr;
  }
  auto n = json_number(*v);
  if (!n) return nullptr;
  // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (kind == "integer") return Json(std::llround(*n));
  return Json(*n);
}

void FirebaseStandIn::get_firebase_installation_id(std::function<void(const Json&)> listener) {
  call("get_firebase_installation_id", Json::object(), Json{{"id", "desktop-installation"}},
       [listener](const StandInAnswer& a) {
         if (listener) listener(a.value);
       });
  keep_calls();
}

void FirebaseStandIn::get_firebase_installation_auth_token(std::function<void(const Json&)> listener) {
  call("get_firebase_installation_auth_token", Json::object(), Json{{"token", "desktop-token"}},
       [listener](const StandInAnswer& a) {
         if (listener) listener(a.value);
       });
  keep_calls();
}

// ---- attribution ----

SingularStandIn::SingularStandIn(Runtime& rt, const Paths& paths) : PluginStandIn(rt, paths, "singular") {}

void SingularStandIn::keep_calls() {
  state()["calls"] = calls_json(calls());
  save_state();
}

void SingularStandIn::SetDebugMode(bool on) {
  record("SetDebugMode", {{"on", on}});
  keep_calls();
}

void SingularStandIn::init(const Json& params) {
  // The credentials are recorded only as present or not.
  Json shown = params;
  // An absent key stays absent; an empty text or a value of another kind is shown as "(empty)".
  for (const char* k : {"api_key", "api_secret"})
    if (shown.contains(k)) shown[k] = shown[k].is_string() && !shown[k].get<std::string>().empty() ? "(set)" : "(empty)";
  record("init", shown);
  keep_calls();
}

// The event is recorded before the outcome is chosen, so refused ones are in the list too. With
// fail_log_events at 2, two calls answer false and the third true.
bool SingularStandIn::log_event(const Json& payload) {
  record("log_event", payload);
  keep_calls();
  if (fail_log_events > 0) {
    --fail_log_events;
    return false;
  }
  return true;
}

void SingularStandIn::log_impression_ironsource(const Json& impression) {
  record("log_impression_ironsource", impression);
  keep_calls();
}

bool SingularStandIn::get_limit_data_sharing() {
  record("get_limit_data_sharing");
  keep_calls();
  return true;
}

}  // namespace engine::native
