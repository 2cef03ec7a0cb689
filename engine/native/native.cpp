/*
 * Turns a JSON object into settings and builds the services from them. Reading starts from the
 * defaults and overwrites only keys whose type fits, so partial input, or input that is no object,
 * still gives a full set.
 */
#include "engine/native/native.hpp"

namespace engine::native {

NativeSettings NativeSettings::from_json(const nlohmann::json& j) {
  NativeSettings s;
  if (!j.is_object()) return s;
  auto flag = [&](const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
  };
  auto folder = [&](const char* key, fs::path& out) {
    if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
  };
  flag("allow_http", s.allow_http);
  flag("open_in_browser", s.open_in_browser);
  // Zero or a negative number keeps the default of 30000.
  if (auto it = j.find("http_timeout_ms"); it != j.end() && it->is_number() && it->get<double>() > 0)
    s.http_timeout_ms = it->get<double>();
  folder("documents", s.paths.documents);
  folder("resources", s.paths.resources);
  folder("temp", s.paths.temporary);
  if (auto it = j.find("system"); it != j.end() && it->is_object()) s.system = *it;
  return s;
}

// Members are built in the order the class declares them; http reads system's name and version, so
// system must stay declared before it.
NativeServices::NativeServices(Runtime& rt, display::GroupPtr overlay, NativeSettings s)
    : paths(s.paths, s.app),
      system(make_system_info(s.system, s.app)),
      launcher(rt, LauncherOptions{s.allow_http, s.open_in_browser, "xdg-open"}),
      alerts(rt, overlay),
      activity(rt, overlay),
      http(rt, HttpOptions{s.allow_http, s.http_timeout_ms, system.app_name + "/" + system.app_version}) {
  paths.ensure_documents();
}

}  // namespace engine::native
