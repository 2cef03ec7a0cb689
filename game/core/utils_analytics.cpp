// The utility table's analytics: events and screen views go to the services that were set
// up, each in its own form, and then, unchanged, to the bus as "analytics_event".
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/analytics_recorder.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::utils {
namespace {

// Both limits count bytes. They apply to the parameter keys and the text values sent to Firebase;
// the event name itself is passed on uncut.
constexpr std::size_t k_key_limit = 40;
constexpr std::size_t k_value_limit = 100;

// The service name becomes part of the file name, so "gameanalytics" writes to
// analytics_gameanalytics.jsonl. With no documents folder the recorder gets an empty path.
std::shared_ptr<AnalyticsRecorder> make_recorder(const std::string& service) {
  const Globals& g = globals();
  std::filesystem::path file;
  if (!g.documents_dir.empty()) file = g.documents_dir / ("analytics_" + service + ".jsonl");
  return std::make_shared<AnalyticsRecorder>(service, file);
}

// Also false when the table is not an object, as find then answers end(). A true answer means that
// reading the key with [] on the const table is valid.
bool non_empty_text(const Json& table, const char* key) {
  auto it = table.find(key);
  return it != table.end() && it->is_string() && !it->get<std::string>().empty();
}

// Only the presence of the two keys is checked, not the types of their values.
bool is_typed_pair(const Json& v) { return v.is_object() && v.contains("value") && v.contains("kind"); }

// Without a runtime there is no bus and the event is dropped silently; logEvent and logScreen
// still answer true.
void post_bus_event(const std::string& name, const Json& params) {
  Globals& g = globals();
  if (!g.rt) return;
  g.rt->bus().post("analytics_event", Json{{"log_name", name}, {"log_params", params}});
}

}  // namespace

std::string firebase_prep_string(const std::string& text, std::size_t limit) {
  std::string out = text;
  // Each break character is replaced on its own, so "\r\n" becomes two blanks and the length stays
  // the same until the cut.
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  if (out.size() > limit) out.resize(limit);
  debug_line("firebase_prep_string: " + out);
  return out;
}

bool init_google_analytics() {
  Globals& g = globals();
  const Json& s = g.zerilo_settings;
  if (!settings::flag(s, "google_analytics") || !non_empty_text(s, "gaId")) return false;
  g.utils.google_analytics = make_recorder("google_analytics");
  g.utils.google_analytics->record("init", {{"app_name", text_field(s, "appName")}, {"tracking_id", s["gaId"]}});
  return true;
}

bool init_firebase_analytics() {
  Globals& g = globals();
  const Json& s = g.zerilo_settings;
  if (!settings::flag(s, "google_firebase")) return false;
  // The plug-in exists only in native builds, never in the simulator.
  if (g.device.simulator || !settings::flag(s, "vantorEnterprise")) return true;
  g.utils.firebase_analytics = make_recorder("firebase_analytics");
  g.utils.firebase_analytics->record("init", {{"debug", settings::flag(s, "debug")}});
  return true;
}

void init_gameanalytics(const std::string& scene_manager_kind) {
  Globals& g = globals();
  const Json& s = g.zerilo_settings;
  // Both keys are required; with one of them missing the slot stays empty and log() answers false.
  if (!non_empty_text(s, "gameanalytics_game_key") || !non_empty_text(s, "gameanalytics_secret_key")) return;
  g.utils.gameanalytics = make_recorder("gameanalytics");
  // Recorded as "configure" ahead of "init". Any scene manager kind other than "composer", the
  // empty default included, is reported as "storyboard".
  Json options = {{"debug", settings::flag(s, "debug")},
                  {"run_in_simulator", true},
                  {"scene_events", scene_manager_kind == "composer" ? "composer" : "storyboard"},
                  {"system_info", true},
                  {"errors", true}};
  if (text_field(s, "targetPlatform") == "itunes" && settings::flag(s, "ios_use_vendor_identifier_for_gameanalytics"))
    options["vendor_identifier"] = true;
  g.utils.gameanalytics->record("configure", options);
  // The secret goes to the plug-in but never into a record or a log.
  g.utils.gameanalytics->record("init", {{"game_key", s["gameanalytics_game_key"]},
                                         {"secret_key_given", true},
                                         {"build", text_field(s, "app_version")}});
}

// An empty object is not null, so an event without parameters is still sent. The answer true means
// the arguments were accepted, even if no service is set up.
bool logEvent(const std::string& name, const Json& params, const std::optional<std::string>& label) {
  if (name.empty() || params.is_null()) return false;
  Globals& g = globals();
  debug_line("logEvent analytics category : " + name + " " + to_text(params) + " " + (label ? *label : "nil"));

  if (g.utils.google_analytics)
    g.utils.google_analytics->record("event", {{"category", name},
                                               {"action", to_text(params)},
                                               {"label", label ? *label : "nil"}});

  if (params.is_object()) print_r(params, "## logEvent: " + name);

  if (auto& fb = g.utils.firebase_analytics) {
    // Tested before the object form, so a report under this name is always sent as one uncut text,
    // with the label appended after a blank.
    if (name == "errors") {
      std::string text = to_text(params);
      if (label) text += " " + *label;
      fb->record("error", {{"text", text}});
    } else if (params.is_object()) {
      Json cut = Json::object();
      // One typed pair is enough to turn the whole event into a "typed_event"; the other
      // parameters beside it are still cut as usual.
      bool typed = false;
      for (auto it = params.begin(); it != params.end(); ++it) {
        // Keys that agree in their first 40 bytes end up as the same entry, and the later one
        // replaces the earlier.
        std::string key = firebase_prep_string(it.key(), k_key_limit);
        const Json& v = it.value();
        if (is_typed_pair(v)) {
          typed = true;
          cut[key] = v;
        } else if (v.is_number() || v.is_boolean()) {
          // Numbers and booleans keep their JSON type. What is left, such as texts, null and
          // nested tables, is turned into text and cut.
          cut[key] = v;
        } else {
          cut[key] = firebase_prep_string(to_text(v), k_value_limit);
        }
      }
      fb->record(typed ? "typed_event" : "event", {{"name", name}, {"params", cut}});
    } else {
      std::string key = params.is_string() ? params.get<std::string>() : to_text(params);
      std::string value = label ? *label : "not_set";
      // The doubled braces matter: {{key, value}} is an object with one key, while {key, value}
      // would be an array of two texts. Action "time" with label "3600" gives {"time": "3600"}.
      fb->record("event", {{"name", name},
                           {"params", {{firebase_prep_string(key, k_key_limit), firebase_prep_string(value, k_value_limit)}}}});
    }
  }

  post_bus_event(name, params);
  return true;
}

bool logScreen(const std::string& screen_name) {
  if (screen_name.empty()) return false;
  Globals& g = globals();
  debug_line("logScreen analytics screen_name : " + screen_name);
  if (g.utils.google_analytics) g.utils.google_analytics->record("screen_view", {{"screen_name", screen_name}});
  if (g.utils.firebase_analytics) g.utils.firebase_analytics->record("screen_view", {{"screen_name", screen_name}});
  post_bus_event("screen_view", Json{{"screen_name", screen_name}});
  return true;
}

// Goes to this one service only; unlike logEvent and logScreen it posts nothing on the bus.
bool log(const Json& event, const std::string& category) {
  Globals& g = globals();
  if (!g.utils.gameanalytics || !event.is_object() || !event.contains("event_id")) return false;
  g.utils.gameanalytics->record("event", {{"category", category}, {"event", event}});
  return true;
}

void print_debug(const std::string& tag, std::initializer_list<Json> values) {
  Globals& g = globals();
  // This setting is separate from `debug`, which governs the table's other debug lines.
  if (!settings::flag(g.zerilo_settings, "print_debug")) return;
  double secs = g.rt ? g.rt->device_clock().seconds() : 0;
  std::string line = tag + " (" + number_text(std::floor(secs)) + "): ";
  for (const auto& v : values) {
    line += ' ';  // appended in two steps: GCC's -Wrestrict misreads " " + a temporary in Release
    line += to_text(v);
  }
  engine::log::always("PRINT", line);
}

}  // namespace game::utils
