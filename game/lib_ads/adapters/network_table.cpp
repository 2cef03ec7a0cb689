/*
 * Turns the ad networks' JSON document into checked Network records and answers look-ups over
 * their status rows. read_networks walks the networks, sends each row through read_row and gathers
 * faults as texts while it carries on, so one run can report several. A network with a fault, even
 * in a single row, is left out whole. networks() does this once and keeps the result in the
 * globals. The look-up functions return pointers into the records they search, or null when
 * nothing matches.
 */
#include "game/lib_ads/adapters/network_table.hpp"

#include "engine/core/log.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"

namespace game::lib_ads_adapters {
namespace {
const char* const kTag = "LIB_ADS_ADAPTERS";

// The words the table may use. A misspelt event, operation or log action is reported when the
// table is read, instead of becoming a row or an offer that nothing ever matches.
const std::set<std::string> k_events = {"interstitial_event", "video_event", "banner_event", "panel_event",
                                        "native_ad_event"};
const std::set<std::string> k_operations = {
    "init", "load_interstitial", "show_interstitial", "load_video", "show_video", "load_rewarded_video",
    "show_rewarded_video", "is_rewarded_video_ready", "load_banner", "show_banner", "hide_banner",
    "destroy_banner", "load_panel", "show_panel", "hide_panel", "onSystemEvent",
    // operations of a network's own, reached from its system events or its test panel
    "load_native_ad", "show_native_ad", "pause_admob", "destroy_admob", "is_rewarded_video_ready_check_async",
    "set_test_mode", "set_loaded_check_timer", "set_content_rating", "set_api_debug"};
const std::set<std::string> k_log_actions = {
    "interstitial_loaded", "interstitial_noads", "interstitial_error", "interstitial_displayed",
    "interstitial_closed", "interstitial_clicked", "rewarded_loaded", "rewarded_noads", "rewarded_displayed",
    "rewarded_finished", "rewarded_error", "rewarded_aborted", "rewarded_cancelled", "rewarded_closed",
    "rewarded_clicked", "banner_loaded", "banner_noads", "banner_clicked", "panel_loaded", "panel_noads",
    "panel_displayed", "panel_closed"};

// The actions each event may carry, and whether the action carries `success`.
bool action_fits(const std::string& event, const std::string& action) {
  if (event == "banner_event") return action == "show";
  if (event == "video_event") return action == "preload" || action == "displayed" || action == "playback_ended" || action == "closed";
  // Interstitial, panel and native ad events share these three actions; "playback_ended" is
  // accepted for video_event alone.
  return action == "preload" || action == "displayed" || action == "closed";
}
bool carries_success(const std::string& action) {
  return action == "preload" || action == "playback_ended" || action == "show";
}

// Checks one row and returns it, or adds one text to `errors` and returns nothing. It stops at the
// row's first fault, so a row with two faults shows the second only after the first is mended.
// `where` is the network's id and opens each message.
std::optional<StatusRow> read_row(const Json& r, const std::string& where, std::vector<std::string>& errors) {
  if (!r.is_object() || !r.contains("type") || !r["type"].is_string() || !r.contains("status") || !r["status"].is_string()) {
    errors.push_back(where + ": a row needs the texts type and status");
    return std::nullopt;
  }
  StatusRow row;
  row.type = r["type"];
  row.status = r["status"];
  // Names the row in later messages, for example "admob rewardedVideo/noads: unknown log action
  // ...".
  const std::string here = where + " " + row.type + "/" + row.status;
  row.event = r.value("event", "");
  row.action = r.value("action", "");
  row.log = r.value("log", "");
  row.info = r.value("info", false);
  row.then = r.value("then", "");
  if (!row.then.empty() && row.then != "set_test_mode") {
    errors.push_back(here + ": unknown step " + row.then);
    return std::nullopt;
  }
  // success stays unset when the key is absent. That differs from false: an unset success says the
  // action has no outcome, false says it failed.
  if (r.contains("success")) {
    if (!r["success"].is_boolean()) {
      errors.push_back(here + ": success is not a boolean");
      return std::nullopt;
    }
    row.success = r["success"].get<bool>();
  }
  if (r.contains("preloaded")) row.preloaded = r.value("preloaded", false);
  if (row.event.empty()) {
    // row.success is tested for presence, not for its value, so a row with no event is refused for
    // "success": false just as for true.
    if (!row.action.empty() || row.success) {
      errors.push_back(here + ": an action without an event");
      return std::nullopt;
    }
  } else {
    if (!k_events.count(row.event) || !action_fits(row.event, row.action)) {
      errors.push_back(here + ": " + row.event + " cannot carry the action \"" + row.action + "\"");
      return std::nullopt;
    }
    // The rule works both ways: "preload" without success is refused, and so is "closed" with it.
    // Code that reads a row can therefore tell from the action alone whether success is set.
    if (carries_success(row.action) != row.success.has_value()) {
      errors.push_back(here + ": success belongs to preload, playback_ended and show alone");
      return std::nullopt;
    }
  }
  if (!row.log.empty() && !k_log_actions.count(row.log)) {
    errors.push_back(here + ": unknown log action " + row.log);
    return std::nullopt;
  }
  // One of the three is enough. A click row, for instance, may have only a log action, and a row
  // with only `then` is accepted too.
  if (row.event.empty() && row.log.empty() && row.then.empty()) {
    errors.push_back(here + ": a row that neither dispatches nor logs");
    return std::nullopt;
  }
  return row;
}

// Gives an empty list for anything but an array and passes over entries that are not text, without
// reporting either.
std::vector<std::string> texts(const Json& j) {
  std::vector<std::string> out;
  if (j.is_array())
    for (const auto& v : j)
      if (v.is_string()) out.push_back(v);
  return out;
}
}  // namespace

std::map<std::string, Network> read_networks(const Json& document, std::vector<std::string>& errors) {
  std::map<std::string, Network> out;
  // A document that is not an object is treated as one without networks, so it ends in the "no
  // networks" message and an empty answer.
  const Json nets = document.is_object() ? document.value("networks", Json::object()) : Json::object();
  if (!nets.is_object() || nets.empty()) errors.push_back("no networks");
  for (const auto& [id, n] : nets.items()) {
    if (!n.is_object() || !n.contains("event") || !n["event"].is_string() || !n.contains("rows") || !n["rows"].is_array()) {
      errors.push_back(id + ": a network needs its event name and its rows");
      continue;
    }
    Network net;
    net.id = id;
    net.event_name = n["event"];
    net.dump_label = n.value("dump", "");
    net.dump_dashes = n.value("dump_dashes", false);
    // Without a caption of its own the network gets one from its id: "admob" becomes "ADMOB ADS
    // EVENT:". The cast to unsigned char is needed because toupper is undefined for negative char
    // values.
    if (net.dump_label.empty()) {
      for (char c : id) net.dump_label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      net.dump_label += " ADS EVENT:";
    }
    // From here on a fault only clears `ok` and the checks continue, so that the network's other
    // faults are reported in the same run. The flag is acted on at the very end.
    bool ok = true;
    for (const auto& op : texts(n.value("offers", Json::array()))) {
      if (!k_operations.count(op)) {
        errors.push_back(id + ": unknown operation " + op);
        ok = false;
      }
      net.offers.insert(op);
    }
    if (!net.offers.count("init")) {
      errors.push_back(id + ": an adapter without init is never used");
      ok = false;
    }
    net.plugin = n.value("plugin", "native");
    if (net.plugin != "native" && net.plugin != "android" && net.plugin != "always") {
      errors.push_back(id + ": unknown plug-in rule " + net.plugin);
      ok = false;
    }
    net.windows_path = n.value("windows", false);
    net.checks_event = n.value("checks_event", true);
    net.handed_listener = n.value("handed_listener", false);
    net.init_needs = texts(n.value("init_needs", Json::array()));
    net.init_marks_always = n.value("init_marks_always", true);
    net.test_mode = n.value("test_mode", false);
    net.show_asks = n.value("show_asks", true);
    net.ready_needs = n.value("ready_needs", "");
    net.api_debug = n.value("api_debug", false);
    // Entries whose value is not text are passed over without a message, here and in load_needs;
    // such a kind then counts as needing no id.
    if (auto it = n.find("show_needs"); it != n.end() && it->is_object())
      for (const auto& [kind, field] : it->items())
        if (field.is_string()) net.show_needs[kind] = field;
    net.ready = n.value("ready", "plugin");
    if (net.ready != "plugin" && net.ready != "flag") {
      errors.push_back(id + ": ready comes from the plug-in or the flag");
      ok = false;
    }
    if (auto it = n.find("load_needs"); it != n.end() && it->is_object())
      for (const auto& [kind, field] : it->items())
        if (field.is_string()) net.load_needs[kind] = field;
    for (const auto& r : n["rows"]) {
      auto row = read_row(r, id, errors);
      if (!row) {
        ok = false;
        continue;
      }
      // find_row stops at the first match, so a second row with the same type and status could
      // never be reached. The pointer is only tested here, never kept, since the push_back below
      // may move the rows.
      if (find_row(net, row->type, row->status)) {
        errors.push_back(id + ": two rows for " + row->type + "/" + row->status);
        ok = false;
        continue;
      }
      net.rows.push_back(*row);
    }
    // Every kind the adapter loads must have its answers in the table, or the core would
    // wait for them in vain.
    const std::pair<const char*, std::pair<const char*, const char*>> answers[] = {
        {"load_interstitial", {"interstitial_event", "preload"}},
        {"load_video", {"interstitial_event", "preload"}},
        {"load_rewarded_video", {"video_event", "preload"}},
        {"load_banner", {"banner_event", "show"}}};
    // An offered load needs one row with success true and one with false. A network offering
    // "load_banner" must have banner_event/show in both forms; "load_video" is checked against
    // interstitial_event. Networks that call a handed listener are exempt from this check.
    if (!net.handed_listener)
      for (const auto& [op, ev] : answers)
        if (net.offers.count(op) && (!row_for(net, ev.first, ev.second, true) || !row_for(net, ev.first, ev.second, false))) {
          errors.push_back(id + ": " + op + " is offered but the table has no fill and no-fill answer");
          ok = false;
        }
    net.impression_event = n.value("impression_event", "");
    net.video_log = n.value("video_log", "interstitial");
    if (n.contains("panel")) net.panel = n["panel"];
    if (ok) out[id] = std::move(net);
  }
  return out;
}

const std::map<std::string, Network>& networks() {
  struct Kept {
    std::map<std::string, Network> table;
    bool read = false;
  };
  auto& k = game::globals().module<Kept>();
  // The flag is set before the reading, so a table that turns out empty or faulty is not read
  // again on each call. The table does not change afterwards, which keeps the pointers given out
  // by network() valid as long as this module lives.
  if (!k.read) {
    k.read = true;
    std::vector<std::string> errors;
    k.table = read_networks(read_data_table("data/lib_ads/adapters.json", kTag, "no ad network has an adapter"), errors);
    for (const auto& e : errors) engine::log::always(kTag, "adapters.json: " + e + " (left out)");
  }
  return k.table;
}

// Null covers both an id the table never had and a network left out for a fault.
const Network* network(const std::string& id) {
  const auto& all = networks();
  auto it = all.find(id);
  return it == all.end() ? nullptr : &it->second;
}

const StatusRow* find_row(const Network& n, const std::string& type, const std::string& status) {
  for (const auto& r : n.rows)
    if (r.type == type && r.status == status) return &r;
  return nullptr;
}

// The first match in table order wins. With no success given, rows match whatever theirs is; with
// false given, a row whose success is unset does not match, because an empty optional differs from
// one holding false.
const StatusRow* row_for(const Network& n, const std::string& event, const std::string& action, std::optional<bool> success) {
  for (const auto& r : n.rows)
    if (r.event == event && r.action == action && (!success || r.success == success)) return &r;
  return nullptr;
}

}  // namespace game::lib_ads_adapters

namespace game::lib_ads_adapters {
// Expects a real action: an empty `log` would find the first row that logs nothing.
const StatusRow* row_logged(const Network& n, const std::string& log) {
  for (const auto& r : n.rows)
    if (r.log == log) return &r;
  return nullptr;
}
}  // namespace game::lib_ads_adapters
