#pragma once
// What one ad network's adapter knows of its network, read once from
// "data/lib_ads/adapters.json": the plug-in's event name, the operations the adapter offers,
// which hook ids each start and load needs, where readiness comes from, and the table that
// turns the plug-in's (type, status) words into the core's normalised events. The stand-in
// networks read the same rows backwards to phrase their reports in that network's words.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace game::lib_ads_adapters {

using Json = nlohmann::json;

// One row of a network's status table.
struct StatusRow {
  std::string type;    // the plug-in's ad kind ("interstitial", "rewardedVideo", "banner", ...)
  std::string status;  // the plug-in's word for what happened
  std::string event;   // normalised event name; empty: nothing is dispatched (a click)
  std::string action;  // "preload", "displayed", "closed", "playback_ended", "show"
  std::optional<bool> success;
  bool info = false;       // the plug-in's `info` is passed on
  std::string log;         // analytics action; empty: none
  std::optional<bool> preloaded;  // the new `rewarded_video_preloaded`, where the row sets it
  std::string then;  // a step of the adapter's own that the row asks for ("set_test_mode")
};

struct Network {
  std::string id;          // provider id, "admob"
  std::string event_name;  // the plug-in's event, "AdmobEvent"
  std::string dump_label;  // raw-event dump caption, "ADMOB ADS EVENT:"
  bool dump_dashes = false;  // the dump stands between two lines of dashes
  std::set<std::string> offers;
  // Where the plug-in exists: "native" (iOS and Android builds), "android" (Android builds
  // only) or "always" (every build).
  std::string plugin = "native";
  bool windows_path = false;  // Windows builds reach the plug-in through the native module
  bool checks_event = true;   // the event's name and provider are checked before translation
  bool handed_listener = false;  // the plug-in calls the adapter's listener instead of the bus
  // Ids a start needs; `init_marks_always`: the first start counts even without them.
  std::vector<std::string> init_needs;
  bool init_marks_always = true;
  bool test_mode = false;  // the plug-in takes `set_test_mode` at the start
  // The hook id each load needs, by kind ("interstitial", "video", "rewarded", "banner");
  // a kind not listed loads without one.
  std::map<std::string, std::string> load_needs;
  // A show asks the plug-in whether an ad is loaded first; false: the plug-in is asked to
  // show regardless and decides itself.
  bool show_asks = true;
  // The hook id a show needs before the plug-in is asked, by kind (the show's log is written
  // regardless), and the id a readiness question needs (without it the answer is false).
  std::map<std::string, std::string> show_needs;
  std::string ready_needs;
  // The plug-in's debug switch takes a second flag, the network's API debug (off at first).
  bool api_debug = false;
  // Readiness from the plug-in ("plugin") or from `rewarded_video_preloaded` ("flag").
  std::string ready = "plugin";
  std::vector<StatusRow> rows;
  // The analytics word of a skippable video's load and show: "interstitial" ("_load",
  // "_show") for most networks, "video" for some.
  std::string video_log = "interstitial";
  // The event the plug-in raises for each shown ad's earnings, where it has one.
  std::string impression_event;
  Json panel;  // the test panel's layout where the network gives its own; else null
};

// Every network of the table, by provider id (read on first use, kept for the run).
const std::map<std::string, Network>& networks();
const Network* network(const std::string& id);

// Reads a whole document; every fault found goes into `errors` (a network or row with a
// fault is left out of the answer).
std::map<std::string, Network> read_networks(const Json& document, std::vector<std::string>& errors);

// The row of a plug-in report, or none when the network does not know it.
const StatusRow* find_row(const Network& n, const std::string& type, const std::string& status);
// The row that produces a normalised outcome (event, action, success).
const StatusRow* row_for(const Network& n, const std::string& event, const std::string& action,
                         std::optional<bool> success = std::nullopt);
// The row logged under an analytics action ("rewarded_finished"), for the stand-ins.
const StatusRow* row_logged(const Network& n, const std::string& log);

}  // namespace game::lib_ads_adapters
