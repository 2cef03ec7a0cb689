#pragma once
// The native services in one bundle, set up from the settings and the command-line flags:
// folders, system information, the launcher stand-ins, alerts, the activity indicator and
// the HTTP client. The running game owns one.
#include <nlohmann/json.hpp>

#include "engine/display/node.hpp"
#include "engine/fwd.hpp"
#include "engine/native/activity_indicator.hpp"
#include "engine/native/alert.hpp"
#include "engine/native/http.hpp"
#include "engine/native/launcher.hpp"
#include "engine/native/paths.hpp"
#include "engine/native/system_info.hpp"

namespace engine::native {

struct NativeSettings {
  AppIdentity app;     // names the default folders, the system information and the user agent
  PathOptions paths;
  bool allow_http = false;       // http:// besides https://, for pages and requests
  bool open_in_browser = false;  // hand accepted web pages to the desktop's browser
  double http_timeout_ms = 30000;
  nlohmann::json system = nlohmann::json::object();  // overrides of the system information

  // Reads "allow_http", "open_in_browser", "http_timeout_ms", "documents", "resources",
  // "temp" and "system"; keys of the wrong type are ignored. Flags given to
  // path_options_from_args afterwards take precedence over these folders.
  static NativeSettings from_json(const nlohmann::json& j);
};

class NativeServices {
 public:
  // overlay: the group above the scenes where alerts and the indicator are drawn.
  // Creates the documents folder when it is missing.
  NativeServices(Runtime& rt, display::GroupPtr overlay, NativeSettings settings);

  Paths paths;
  SystemInfo system;
  Launcher launcher;
  Alerts alerts;
  ActivityIndicator activity;
  Http http;
};

}  // namespace engine::native
