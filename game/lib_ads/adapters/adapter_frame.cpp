/*
 * Carries the core's requests to one network's plug-in and the plug-in's reports back to the core.
 * Requests pass an id check and a log line, then reach the plug-in with the consent or child flags
 * added; reports arrive on the bus, are looked up in the network's status table and go out again
 * as normalised events. `initialized` lets the start happen once, and `rewarded_video_preloaded`
 * is shared between the reports that set it and the rewarded show that uses it up. The adapters
 * themselves are made on demand and kept in the game's globals record.
 */
#include "game/lib_ads/adapters/adapter_frame.hpp"

#include <cctype>
#include <map>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/adapters/networks.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"

namespace game::lib_ads_adapters {
namespace {
std::string upper(const std::string& s) {
  std::string out;
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

const char* load_action(const std::string& kind) {
  if (kind == "rewarded") return "rewarded_load";
  if (kind == "banner") return "banner_load";
  // Skippable videos do not come here from load, which builds their action from the network's own
  // `video_log` word.
  return "interstitial_load";
}

const char* answer_event(const std::string& kind) {
  if (kind == "rewarded") return "video_event";
  if (kind == "banner") return "banner_event";
  // A "video" load falls through to here too, since a skippable video stands in for an
  // interstitial and is answered as one.
  return "interstitial_event";
}
}  // namespace

// Without a plug-in the adapter still stands and takes calls, so each use of `plugin_` has to
// check it for null. The network record is held by reference and must outlive the adapter.
NetworkAdapter::NetworkAdapter(const Network& network, const std::string& plugin_name)
    : net_(network), rt_(game::globals().rt) {
  auto& g = game::globals();
  const auto& s = g.zerilo_settings;
  const bool native = settings::flag(s, "vantorEnterprise") && !g.device.simulator;
  const std::string store = settings::text(s, "targetPlatform");
  const bool ios = native && store == "itunes";
  const bool android = native && lib_ads_utils::load().use_android_plugins;
  // "always" needs no device, "android" needs the Android plug-ins, and any other word accepts
  // either iOS or Android. For example, on a native "itunes" build without Android plug-ins, an
  // "android" network gets none here.
  bool have = net_.plugin == "always" || (net_.plugin == "android" ? android : ios || android);
  // The Windows module is tried only when no plug-in was chosen above; it is then made without the
  // variant name and without the debug set-up.
  if (!have && net_.windows_path && store == "windows") have = windows_ = true;
  if (!have || !g.rt) return;
  plugin_ = std::make_shared<NetworkStandIn>(net_, windows_ ? std::string() : plugin_name);
  if (!windows_ && plugin_->has("SetDebugMode"))
    plugin_->SetDebugMode(settings::flag(s, "debug"), net_.api_debug ? std::optional<bool>(false) : std::nullopt);
}

NetworkAdapter::~NetworkAdapter() {
  if (listener_ && rt_) rt_->bus().remove(listener_);
}

bool NetworkAdapter::offers(const std::string& operation) const { return net_.offers.count(operation) > 0; }

void NetworkAdapter::debug(const std::string& message) const {
  utils::debug_print("LIB_ADS_" + upper(net_.id), message, true);
}

void NetworkAdapter::log(const std::string& action) const {
  lib_ads_utils::log(Json{{"category", "ads_" + net_.id}, {"action", action}});
}

bool NetworkAdapter::hook_has(const Json& hook, const std::string& field) const {
  if (!hook.is_object()) return false;
  auto it = hook.find(field);
  if (it == hook.end() || it->is_null()) return false;
  // Null, an empty string and an empty array count as missing, but 0 and false count as present.
  if (it->is_string()) return !it->get<std::string>().empty();
  if (it->is_array()) return !it->empty();
  return true;
}

bool NetworkAdapter::has_init_ids(const Json& params) const {
  for (const auto& f : net_.init_needs)
    if (!hook_has(params, f)) return false;
  return true;
}

Json NetworkAdapter::init_args(const Json& params) const {
  Json args = Json::object();
  // Reading a missing key from a const Json is undefined, so this relies on has_init_ids having
  // passed for the same params.
  for (const auto& f : net_.init_needs) args[f] = params[f];
  const auto& u = lib_ads_utils::load();
  args["gdpr_consent"] = u.gdpr_consent;
  args["gdpr_request"] = u.gdpr_request;
  return args;
}

Json NetworkAdapter::load_args(const std::string& kind, const Json& hook) const {
  Json args = Json::object();
  auto need = net_.load_needs.find(kind);
  // The needed id is always copied, the others only when filled in: a network that needs "pid",
  // given pid "a" and an empty sid, passes on just the pid.
  for (const char* f : {"pid", "sid", "tid"})
    if ((need != net_.load_needs.end() && need->second == f) || hook_has(hook, f)) args[f] = hook.value(f, Json());
  if (kind == "banner") args["yAlign"] = utils::text_field(hook, "yAlign", "top");
  return args;
}

Json NetworkAdapter::start_args(const Json& params) const {
  Json args = init_args(params);
  args["child_directed"] = lib_ads_utils::child_directed();
  return args;
}

Json NetworkAdapter::request_args(const std::string& kind, const Json& hook) const {
  Json args = load_args(kind, hook);
  // A module that takes words in fixed places has its own child word already.
  if (!args.contains("child")) args["child_directed"] = lib_ads_utils::child_directed();
  return args;
}

void NetworkAdapter::listen() {
  // A network marked `handed_listener` does not get its reports through the bus, so nothing is
  // registered for it.
  if (net_.handed_listener || !rt_) return;
  // Removed, then added: the module never holds two registrations.
  if (listener_) rt_->bus().remove(listener_);
  std::weak_ptr<int> alive = alive_;
  listener_ = rt_->bus().add(net_.event_name, [this, alive](Json& e) {
    if (!alive.expired()) on_adsRequest(e);
  });
}

void NetworkAdapter::init(const Json& params) {
  debug("init");
  if (initialized) return;
  const bool ids = has_init_ids(params);
  // Returning before the mark leaves the start open for a later call that brings the ids. With
  // `init_marks_always` the start is used up even without them, and the plug-in stays unstarted.
  if (!ids && !net_.init_marks_always) return;
  log("init");
  initialized = true;
  if (plugin_ && ids) {
    // The order matters to the networks that override these hooks: before_init runs just ahead of
    // the plug-in's start, after_init behind it whether or not a plug-in was started.
    before_init(params);
    plugin_->init(start_args(params));
    if (net_.test_mode) plugin_->set_test_mode(settings::flag(game::globals().zerilo_settings, "ads_test_mode"));
  }
  after_init(params);
  listen();
}

void NetworkAdapter::init_marked(const Json& params, bool listen_first, bool start_plugin) {
  debug("init");
  if (initialized) return;
  initialized = true;
  if (listen_first) listen();
  if (has_init_ids(params)) {
    log("init");
    if (plugin_ && start_plugin) plugin_->init(start_args(params));
  }
  if (!listen_first) listen();
}

void NetworkAdapter::load(const std::string& kind, const std::string& op, const Json& hook) {
  debug(op);
  if (auto need = net_.load_needs.find(kind); need != net_.load_needs.end() && !hook_has(hook, need->second)) {
    answer_missing(kind, op, need->second);
    return;
  }
  // A network that takes the load itself does so after the id check but before the log, so it has
  // to write its own analytics record.
  if (load_own(kind, hook)) return;
  log(kind == "video" ? net_.video_log + "_load" : load_action(kind));
  if (plugin_) plugin_->load(kind, request_args(kind, hook));
}

void NetworkAdapter::answer_missing(const std::string& kind, const std::string& op, const std::string& field) {
  debug(op + ": the hook has no " + field);
  // A rewarded load without its id, for example, goes out as a "video_event" with action "preload"
  // and success false.
  Json record{{"provider", net_.id}, {"action", kind == "banner" ? "show" : "preload"}, {"success", false},
              {"info", "missing_id"}};
  dispatch(answer_event(kind), record);
}

bool NetworkAdapter::show_has_ids(const std::string& kind, const Json& hook) const {
  auto need = net_.show_needs.find(kind);
  return need == net_.show_needs.end() || hook_has(hook, need->second);
}

bool NetworkAdapter::show(const std::string& kind, const std::string& op, const Json& hook) {
  debug(op);
  log(kind == "video" ? net_.video_log + "_show" : "interstitial_show");
  // The show is logged before these checks, so the record counts requests and not ads shown. Only
  // networks with `show_asks` are first asked whether the ad is loaded; the others are left to
  // decide in their own show.
  if (!plugin_ || !show_has_ids(kind, hook) || (net_.show_asks && !plugin_->is_loaded(kind))) return false;
  return plugin_->show(kind);
}

bool NetworkAdapter::show_rewarded(const Json& hook) {
  debug("show_rewarded_video");
  log("rewarded_show");
  if (!plugin_ || !show_has_ids("rewarded", hook) || !is_rewarded_video_ready(hook)) return false;
  // Cleared before the show, so that a network whose readiness is the flag is not ready again
  // until a status row sets it.
  rewarded_video_preloaded = false;
  return plugin_->show("rewarded");
}

bool NetworkAdapter::is_rewarded_video_ready(const Json& hook) {
  const bool asked = net_.ready_needs.empty() || hook_has(hook, net_.ready_needs);
  // With "flag" the answer is what the last reports said and the plug-in is not asked; otherwise
  // the plug-in is asked, and having none means not ready. A missing id in `ready_needs` makes
  // both false.
  const bool ready = asked && (net_.ready == "flag" ? rewarded_video_preloaded : plugin_ && plugin_->is_loaded("rewarded"));
  debug(std::string("is_rewarded_video_ready: ") + (ready ? "true" : "false"));
  return ready;
}

void NetworkAdapter::show_banner(const Json& /*hook*/) {
  debug("show_banner");
  if (plugin_) plugin_->show_banner();
}

void NetworkAdapter::hide_banner(const Json& /*hook*/) {
  debug("hide_banner");
  if (plugin_) plugin_->hide_banner();
}

void NetworkAdapter::destroy_banner(const Json& /*hook*/) {
  debug("destroy_banner");
  if (plugin_) plugin_->destroy_banner();
}

void NetworkAdapter::onSystemEvent(const std::string& type) { debug("onSystemEvent: " + type); }

void NetworkAdapter::dispatch(const std::string& name, Json record) const {
  if (!rt_) return;
  // The record is this method's own copy, so adding the event's name does not touch the caller's.
  record["name"] = name;
  rt_->bus().post(name, record);
}

void NetworkAdapter::on_adsRequest(const Json& event) {
  const Json dashes(std::string(40, '-'));
  if (net_.dump_dashes) utils::print_r(dashes);
  utils::print_r(event, net_.dump_label);
  if (net_.dump_dashes) utils::print_r(dashes);
  if (!event.is_object()) return;
  // Networks that share an event name or carry other traffic on it set `checks_event`, so that
  // reports meant for another provider are dropped before the table is searched.
  if (net_.checks_event && (utils::text_field(event, "name") != net_.event_name ||
                            utils::text_field(event, "provider") != net_.id))
    return;
  const StatusRow* row = find_row(net_, utils::text_field(event, "type"),
                                  utils::text_field(event, "status"));
  if (!row) {
    unmatched(event);
    return;
  }
  // The flag is updated before the event is posted, so a listener that reacts by asking for
  // readiness gets the new state.
  if (row->preloaded) rewarded_video_preloaded = *row->preloaded;
  if (!row->log.empty()) log(row->log);
  if (row->then == "set_test_mode" && plugin_)
    plugin_->set_test_mode(settings::flag(game::globals().zerilo_settings, "ads_test_mode"));
  // A row without an event has done its work by now: it only changes the flag, logs or sets the
  // test mode, and the core hears nothing.
  if (row->event.empty()) return;
  Json record{{"provider", net_.id}, {"action", row->action}, {"_event", event}};
  // The field is left out when the row does not set it, so absent and false stay different for the
  // listeners.
  if (row->success) record["success"] = *row->success;
  if (row->info && event.contains("info")) record["info"] = event["info"];
  // The network's own step gets the record by reference and may change it as well as hold it back.
  if (!before_dispatch(*row, record)) return;
  dispatch(row->event, std::move(record));
}

// ---- the adapters of the running game ----

std::shared_ptr<NetworkAdapter> adapter(const std::string& provider) {
  struct Made {
    std::map<std::string, std::shared_ptr<NetworkAdapter>> by_id;
  };
  auto& made = game::globals().module<Made>();
  if (auto it = made.by_id.find(provider); it != made.by_id.end()) return it->second;
  const Network* n = network(provider);
  // Nothing is stored on this path, so a call made before the loop exists does not block a later
  // one that could succeed.
  if (!n || !game::globals().rt) return nullptr;
  auto a = make_network_adapter(*n);
  made.by_id[provider] = a;
  return a;
}

void register_all() {
  for (const auto& [id, n] : networks())
    ad_provider::register_adapter(id, [](const std::string& provider) -> std::shared_ptr<ad_provider::AdProvider> {
      // The factory hands out the kept adapter instead of a new one, so asking twice for a
      // provider gives the same object with its start and flags intact.
      return adapter(provider);
    });
}

}  // namespace game::lib_ads_adapters
