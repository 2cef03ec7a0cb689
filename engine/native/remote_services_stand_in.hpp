#pragma once
// Stand-ins for two phone plug-ins that have no desktop counterpart: the analytics
// service's remote values ("firebase") and the attribution service ("singular"). Both
// record every call into their state file ("stand_ins/<name>.json", under `calls`) and
// answer as the plug-ins would; tests script them.
#include <functional>
#include <string>

#include "engine/native/plugin_stand_in.hpp"

namespace engine::native {

// Remote values: the values it "fetched" are its state's `values` (or, when the state has
// none, the developer's file "firebase_remote_config.json" in the documents folder). A
// fetch answers "success" on a later frame when there are values, else "failed"; a
// scripted failure also answers "failed".
class FirebaseStandIn : public PluginStandIn {
 public:
  FirebaseStandIn(Runtime& rt, const Paths& paths);

  void SetDebugMode(bool on);
  void init_remote_config();
  void fetch_remote_config(std::function<void(const std::string& status)> done);
  void set_remote_config_defaults(const Json& defaults);
  void set_remote_config_cache_expiration(const Json& value);
  // kind: "integer", "double", "boolean" or "string"; null when there is no such value or
  // it does not convert.
  Json get_remote_config_value(const std::string& key, const std::string& kind);
  // Offered only while `installation_calls` is set; the answer comes to the listener.
  bool installation_calls = true;
  void get_firebase_installation_id(std::function<void(const Json&)> listener);
  void get_firebase_installation_auth_token(std::function<void(const Json&)> listener);

  void set_values(const Json& values);

 private:
  void keep_calls();
  Json fetched_ = Json::object();
  Json defaults_ = Json::object();
};

// Attribution: `init` and `log_event` are recorded; log_event answers true unless a test
// asked the next ones to fail (`fail_log_events`).
class SingularStandIn : public PluginStandIn {
 public:
  SingularStandIn(Runtime& rt, const Paths& paths);

  void SetDebugMode(bool on);
  void init(const Json& params);
  bool log_event(const Json& payload);
  bool offers_log_impression_ironsource = true;
  void log_impression_ironsource(const Json& impression);
  bool offers_get_limit_data_sharing = true;
  bool get_limit_data_sharing();

  int fail_log_events = 0;  // the next this many log_event calls answer false

 private:
  void keep_calls();
};

}  // namespace engine::native
