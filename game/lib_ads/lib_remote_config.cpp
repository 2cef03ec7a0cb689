/*
 * Downloads a JSON document from a configured server and copies chosen fields into the global
 * settings. get_config() sends the request to the address from get_url(), on_answer() checks the
 * reply, and parse_config() applies the mapping table. The outcome reaches the rest of the game
 * through notify(), which posts "remote_config_event" on the runtime's bus with the status
 * "refresh" or "error". Without an address there is only a debug line and no event, so a listener
 * must not count on one.
 */
#include "game/lib_ads/lib_remote_config.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/native/http.hpp"
#include "engine/core/json_file.hpp"
#include "engine/native/native.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#if TOLVY_DEVTOOLS
#include "game/core/debug_buttons.hpp"
#endif

namespace game::lib_remote_config {
namespace {

constexpr const char* kTag = "LIB_REMOTE_CONFIG";
void log(const std::string& line) { utils::debug_print(kTag, line, true); }

// Gives booleans as "true" or "false" and null as an empty text, so one comparison in
// parse_config() serves values of different JSON types.
std::string text_of(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number()) return utils::number_text(v.get<double>());
  return v.is_null() ? "" : v.dump();
}

std::vector<Mapping> read_mapping() {
  std::vector<Mapping> out;
  const Json table = read_data_table("data/lib_ads/remote_config.json", kTag, "no setting is taken from the answer");
  const Json rows = table.value("mapping", Json::array());
  for (const auto& r : rows) {
    // Both names are required, because one is the field read and the other the setting written. A
    // bad record is skipped and the rest still load.
    if (!r.is_object() || !r.contains("settings_key") || !r.contains("name")) {
      engine::log::always(kTag, "a mapping record without settings_key or name is skipped");
      continue;
    }
    Mapping m;
    m.settings_key = r.value("settings_key", "");
    m.name = r.value("name", "");
    m.kind = r.value("kind", "");
    m.value = r.value("value", "");
    // A default that isn't a number is dropped, and `force_default` then has no effect for that
    // record.
    if (r.contains("default_value") && r["default_value"].is_number()) m.default_value = r["default_value"].get<double>();
    m.force_default = r.value("force_default", false);
    out.push_back(std::move(m));
  }
  return out;
}

std::string endpoint_path() {
  return data_table("data/lib_ads/remote_config.json", kTag).value("path", std::string("/c/zerilo_rc.php"));
}

}  // namespace

const std::vector<Mapping>& mapping() {
  // Read once on first use and kept for the run, so later changes to the data file aren't seen.
  static const std::vector<Mapping> table = read_mapping();
  return table;
}

std::shared_ptr<Config> new_config() {
  auto c = std::make_shared<Config>();
  const Json& st = globals().zerilo_settings;
  if (st.contains("more_games_app_id") && !st["more_games_app_id"].is_null()) c->app_id = text_of(st["more_games_app_id"]);
  return c;
}

// Returns none when the mode's host setting is empty or the mode is unknown. "local" is accepted
// only in a build with the developer tools.
std::optional<std::string> Config::get_url() const {
  const auto& g = globals();
  const Json& st = g.zerilo_settings;
  std::string base;
  if (mode == "remote") {
    const std::string host = settings::text(st, "remote_config_host");
    if (host.empty()) return std::nullopt;
    base = settings::network_mode(st) + host;
  } else if (mode == "local" && TOLVY_DEVTOOLS) {
    const std::string host = settings::text(st, "remote_config_local_host");
    if (host.empty()) return std::nullopt;
    base = "http://" + host;
  } else {
    log("FATAL ERROR: bad mode");
    return std::nullopt;
  }
  // Only a stored `coppa` of exactly false sends "1"; a missing or different value sends "0".
  const bool adult = g.session.contains("coppa") && g.session["coppa"] == false;
  std::string version_string, build;
  if (g.native) {
    version_string = g.native->system.app_version;
    build = g.native->system.build;
  }
  return base + endpoint_path() +
         engine::native::query_string({{"a", app_id.value_or("")},
                                       {"s", text_of(st.value("targetPlatform", Json("")))},
                                       {"v", text_of(st.value("app_version", Json("")))},
                                       {"vs", version_string},
                                       {"b", build},
                                       {"as", adult ? "1" : "0"}});
}

void Config::set_mode(const std::string& m) {
  // "local" needs the developer tools and the `debug` setting. Any other request, even a misspelt
  // one, gives "remote", so the mode set here is always one get_url() knows.
  mode = (m == "local" && TOLVY_DEVTOOLS && settings::flag(globals().zerilo_settings, "debug")) ? "local" : "remote";
}

void Config::get_config() {
  auto& g = globals();
  const auto address = get_url();
  if (!address) {
    log("get_config: missing url");
    return;
  }
  // Drops the previous request of this object so that two answers can't overlap.
  cancel_request();
  log("get_config: " + *address);
  if (!g.native) {
    // No network layer in this run: answered as a transport error on a later frame.
    std::weak_ptr<Config> weak = shared_from_this();
    g.rt->timers().after(0, [weak](const engine::TimerEvent&) {
      if (auto me = weak.lock()) me->notify("error", {{"info", "no network"}});
    }, 1, "remote config");
    return;
  }
  // The request keeps its object until the answer, so a caller may let go of it at once.
  auto self = shared_from_this();
  download_request = g.native->http.get(*address, [self](const engine::native::HttpEvent& e) { self->on_answer(e); });
}

void Config::on_answer(const engine::native::HttpEvent& e) {
  // The request is over, so cancel_request() must not use its handle again.
  download_request = 0;
  if (e.is_error) {
    notify("error", {{"info", e.error}});
    return;
  }
  // 304 is let through as well, but its body must still hold a document to pass the next test.
  if (e.status != 200 && e.status != 304) {
    notify("error", {{"info", "bad response code: " + std::to_string(e.status)}});
    return;
  }
  const auto doc = engine::native::parse_json(e.body);
  // The field `success` must exist and must not be the JSON value false; the text "false" doesn't
  // refuse the document.
  if (!doc || !doc->is_object() || !doc->contains("success") || (*doc)["success"] == false) {
    notify("error", {{"info", "unsuccessful config response"}});
    return;
  }
  parse_config(*doc);
}

// Writes the settings first and announces them last, so a listener of "refresh" already finds the
// new values in place.
void Config::parse_config(const Json& document) {
  if (!document.is_object()) {
    notify("error", {{"info", "parse_config: bad config data"}});
    return;
  }
  Json& st = globals().zerilo_settings;
  // The event carries the whole document under "response", beside the mapped settings added below.
  Json fields{{"response", document}};
  for (const auto& key : exclude_settings) log("WARNING: exclude_settings: " + key);
  for (const Mapping& m : mapping()) {
    // An excluded setting keeps its value and is left out of the event too.
    if (std::find(exclude_settings.begin(), exclude_settings.end(), m.settings_key) != exclude_settings.end()) continue;
    if (document.contains(m.name)) {
      const Json& v = document[m.name];
      if (m.kind == "number") {
        if (auto n = engine::native::json_number(v)) {
          st[m.settings_key] = *n;
        } else {
          // For a field that isn't a number the order is the setting with this suffix, the
          // record's default, then 0. With the key "k" the setting "k_default_value" is tried
          // first.
          const std::string fallback_key = m.settings_key + "_default_value";
          if (st.contains(fallback_key) && !st[fallback_key].is_null()) st[m.settings_key] = st[fallback_key];
          else st[m.settings_key] = m.default_value.value_or(0);
        }
      } else if (m.kind == "string") {
        st[m.settings_key] = text_of(v);
      } else {
        // Every other kind is a switch: with `value` "true", the answer true or "true" stores true
        // and anything else stores false.
        st[m.settings_key] = text_of(v) == m.value;
      }
    } else if (m.force_default && (!st.contains(m.settings_key) || st[m.settings_key].is_null()) && m.default_value) {
      // Fills only a setting that is unset or null. Without `force_default`, a field the answer
      // lacks leaves the setting as it was.
      st[m.settings_key] = *m.default_value;
    }
    // Taken from the settings, so values that the answer didn't touch are reported as well.
    if (st.contains(m.settings_key) && !st[m.settings_key].is_null()) fields[m.settings_key] = st[m.settings_key];
  }
  notify("refresh", fields);
}

// The event's own "name" and "status" win: a field with either key is skipped, so a mapped setting
// can't change what listeners dispatch on.
void Config::notify(const std::string& status, const Json& fields) {
  Json event{{"name", "remote_config_event"}, {"status", status}};
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it)
      if (!event.contains(it.key())) event[it.key()] = it.value();
  log("notify: " + status + (event.contains("info") ? " " + text_of(event["info"]) : ""));
  if (globals().rt) globals().rt->bus().post("remote_config_event", event);
}

void Config::cancel_request() {
  auto& g = globals();
  if (download_request && g.native) g.native->http.cancel(download_request);
  // Makes a repeated call harmless, so destroy() may follow a finished or cancelled request.
  download_request = 0;
}

void Config::destroy() { cancel_request(); }

#if TOLVY_DEVTOOLS

std::shared_ptr<engine::display::Group> test(double x, double y) {
  auto panel = std::make_shared<engine::display::Group>();
  panel->name = "remote_config_test";
  panel->x = x;
  panel->y = y;
  auto config = new_config();
  // The button callbacks share ownership of `config`, which keeps it alive after this function
  // returns.
  panel->insert(debug_buttons::button("remote_config_get", "Get config", 75, 15, [config](engine::display::Text&) { config->get_config(); }));
  panel->insert(debug_buttons::button("remote_config_mode", "Mode: " + config->mode, 75, 45, [config](engine::display::Text& label) {
    config->set_mode(config->mode == "local" ? "remote" : "local");
    // Shows the mode actually in force: without the `debug` setting, set_mode() refuses "local"
    // and the label stays at "remote".
    label.text = "Mode: " + config->mode;
  }));
  return panel;
}
#endif

}  // namespace game::lib_remote_config
