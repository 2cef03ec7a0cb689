/*
 * Plays the part of an ad network's plug-in: it records calls, answers loads later and raises
 * outcomes as the network's own events. A load comes back through answer_load(), which sets the
 * kind's loaded flag and calls report(); that finds the matching row of the status table and hands
 * the event to raise(), for the listener or the bus. A show uses up the loaded flag, and a
 * full-screen ad then stays up until close_fullscreen() reports its end. The loaded flags live in
 * `loaded_` and reach the stored state only through save(), so a change to them needs a save after
 * it.
 */
#include "game/lib_ads/adapters/network_stand_in.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::lib_ads_adapters {
namespace {
engine::log::Logger LOG{"AD_NETWORK_STAND_IN"};

// Gives the name under which a load is recorded and scripted. Rewarded and native loads have names
// of their own, while "video" becomes "load_video"; shows are named differently, as in
// "show_rewarded".
std::string load_method(const std::string& kind) {
  if (kind == "rewarded") return "load_rewarded_video";
  if (kind == "native") return "load_native_ad";
  return "load_" + kind;
}
using Kind = engine::native::Json::value_t;
}  // namespace

NetworkStandIn::NetworkStandIn(const Network& network, const std::string& plugin_name)
    : ad_stand_in::AdStandIn("ad_network_" + (plugin_name.empty() ? network.id : plugin_name),
                             {{"lacks", Kind::array, -1e15, 1e15, Kind::string}, {"values", Kind::object}, {"loaded", Kind::object}}),
      net_(network),
      plugin_name_(plugin_name.empty() ? network.id : plugin_name) {
  if (auto it = state().find("lacks"); it != state().end() && it->is_array())
    for (const auto& f : *it)
      if (f.is_string()) lacks.insert(f.get<std::string>());
}

NetworkStandIn::~NetworkStandIn() = default;

void NetworkStandIn::save() {
  Json loaded = Json::object();
  for (const auto& [k, v] : loaded_) loaded[k] = v;
  state()["loaded"] = loaded;
  AdStandIn::save();
}

void NetworkStandIn::SetDebugMode(bool on, std::optional<bool> api_debug) {
  Json args{{"on", on}};
  // Left out when not given, so the record tells a switch that was never passed from one passed as
  // false.
  if (api_debug) args["api_debug"] = *api_debug;
  record("SetDebugMode", args);
  save();
}

void NetworkStandIn::init(const Json& args) {
  record("init", args);
  state()["initialized"] = true;
  save();
}

void NetworkStandIn::set_test_mode(bool on) {
  record("set_test_mode", Json{{"on", on}});
  save();
}

void NetworkStandIn::command(const std::string& method, const Json& args) {
  record(method, args);
  // A setter keeps its value for the getter of the same name.
  if (method.rfind("set_", 0) == 0) {
    // "value" is preferred to "on", and without either the whole argument object is kept. So
    // "set_banner_refresh_time" with {"value": 60} stores 60 under "banner_refresh_time", while
    // {"code": "PI"} is stored as that object.
    Json v = args;
    if (args.is_object() && args.contains("value")) v = args["value"];
    else if (args.is_object() && args.contains("on")) v = args["on"];
    state()["values"][method.substr(4)] = v;
  }
  save();
}

Json NetworkStandIn::answer(const std::string& getter) {
  record(getter);
  save();
  const std::string key = getter.rfind("get_", 0) == 0 ? getter.substr(4) : getter;
  auto values = state().find("values");
  if (values == state().end() || !values->is_object() || !values->contains(key)) return Json();
  return (*values)[key];
}

void NetworkStandIn::start_with_listener(const Json& args, Listener listener, bool auto_cache) {
  // Listener and caching flag are set before the start, so the answers to the loads below go to
  // the listener and not to the bus.
  listener_ = std::move(listener);
  auto_cache_ = auto_cache;
  init(args);
  if (!auto_cache) return;
  for (const char* kind : {"interstitial", "rewarded", "banner"}) load(kind, Json::object());
}

void NetworkStandIn::raise(const Json& event) {
  if (listener_) {
    listener_(event);
    return;
  }
  Json e = event;
  game::globals().rt->bus().post(net_.event_name, e);
}

void NetworkStandIn::report(const std::string& kind, const std::string& action, std::optional<bool> success,
                            const std::string& info) {
  // The outcome by the action the network logs for it; a video left early is "aborted" or
  // "cancelled" in the network's words, and a network with neither reports only its close.
  const std::string family = kind == "video" ? "interstitial" : kind;
  std::vector<std::string> logs;
  if (action == "preload" || action == "show") logs = {family + (success == true ? "_loaded" : "_noads")};
  else if (action == "playback_ended") logs = success == true ? std::vector<std::string>{"rewarded_finished"}
                                                              : std::vector<std::string>{"rewarded_aborted", "rewarded_cancelled"};
  else logs = {family + "_" + action};
  const StatusRow* row = nullptr;
  // Native ads are looked up by event and action instead of by log name, and success counts only
  // for a preload.
  if (kind == "native")
    row = row_for(net_, "native_ad_event", action, action == "preload" ? success : std::nullopt);
  // The first name with a row wins, so "rewarded_aborted" is taken before "rewarded_cancelled"
  // where a network has both.
  for (const auto& l : logs)
    if (!row && kind != "native") row = row_logged(net_, l);
  if (!row) return;
  Json e{{"name", net_.event_name}, {"provider", net_.id}, {"type", row->type}, {"status", row->status}};
  if (!info.empty()) e["info"] = info;
  raise(e);
  // Reached only when the display itself had a row. This report goes to the bus even if a listener
  // takes the other events.
  if (action == "displayed" && !net_.impression_event.empty()) {
    // The earnings of the shown ad, as the network's impression report writes them.
    Json record{{"adNetwork", net_.id}, {"adUnit", family}, {"instanceName", "stand_in"}, {"revenue", 0.001}};
    Json imp{{"name", net_.impression_event}, {"provider", net_.id}, {"impressionData", record.dump()}};
    game::globals().rt->bus().post(net_.impression_event, imp);
  }
}

void NetworkStandIn::load(const std::string& kind, const Json& args) {
  answer_later(load_method(kind), args, [this, kind, args](bool ok, const std::string& why) { answer_load(kind, ok, why, args); });
}

void NetworkStandIn::answer_load(const std::string& kind, bool ok, const std::string& why, const Json& args) {
  loaded_[kind] = ok;
  LOG(net_.id + " " + kind + (ok ? ": filled" : ": no fill"));
  save();
  if (kind == "banner") {
    // The card is drawn before the report goes out, so whoever handles the event finds it in
    // place. A banner's load is reported as "show", not "preload".
    if (ok) views_.draw_banner(utils::text_field(args, "yAlign") == "bottom");
    report(kind, "show", ok, ok ? std::string() : why);
    return;
  }
  report(kind, "preload", ok, ok ? std::string() : why);
}

void NetworkStandIn::ask_loaded(const std::string& method, const std::string& kind, std::function<void(bool)> answer) {
  std::weak_ptr<int> alive = this->alive();
  call(method, Json::object(), Json::object(), [this, alive, kind, answer](const engine::native::StandInAnswer& a) {
    if (alive.expired()) return;
    answer(a.ok && is_loaded(kind));
  });
  save();
}

bool NetworkStandIn::is_loaded(const std::string& kind) const {
  auto it = loaded_.find(kind);
  return it != loaded_.end() && it->second;
}

bool NetworkStandIn::show(const std::string& kind, const Json& options) {
  // Recorded before the loaded check, so refused shows count as calls too.
  record(kind == "native" ? std::string("show_native_ad") : "show_" + kind, options);
  if (!is_loaded(kind)) {
    save();
    return false;
  }
  // One load pays for one show: a second show of the kind returns false until another load is
  // filled.
  loaded_[kind] = false;
  save();
  if (kind == "banner") {
    if (options.contains("yAlign")) views_.draw_banner(utils::text_field(options, "yAlign") == "bottom");
    // Records "show_banner" again, so one successful show of a banner leaves two such calls in the
    // record.
    show_banner();
    return true;
  }
  showing_ = kind;
  put_up_fullscreen(
      kind == "rewarded", [this, kind] { report(kind, "displayed", std::nullopt); },
      [this] {
        // Watched to its end: it pays, and the video goes by itself.
        report("rewarded", "playback_ended", true);
        close_fullscreen();
      });
  // The network's own view takes the back key while it is up.
  if (!holds_keys_) game::globals().KEY_EVENT_BLOCKED.hold();
  holds_keys_ = true;
  return true;
}

void NetworkStandIn::close_fullscreen() {
  views_.remove_fullscreen();
  // The kind is copied and cleared before anything is reported, so a close called again from a
  // handler finds nothing showing and returns.
  const std::string kind = showing_;
  showing_.clear();
  if (holds_keys_) game::globals().KEY_EVENT_BLOCKED.release();
  holds_keys_ = false;
  if (kind.empty()) return;
  // Closing early reports the failed end first and "closed" after it; a video that has already
  // ended gets only "closed" here.
  if (kind == "rewarded" && video_playing()) {
    stop_video();
    report(kind, "playback_ended", false);
  }
  report(kind, "closed", std::nullopt);
  // A network that caches by itself fetches the next ad of the kind once one is gone.
  if (auto_cache_) load(kind, Json::object());
}

void NetworkStandIn::show_banner() {
  record("show_banner");
  show_banner_view(true);
  save();
}

void NetworkStandIn::hide_banner() {
  record("hide_banner");
  show_banner_view(false);
  save();
}

void NetworkStandIn::destroy_banner() {
  record("destroy_banner");
  views_.remove_banner();
  // A destroyed banner has to be loaded again before show() accepts it, whereas hide_banner()
  // leaves the loaded flag alone.
  loaded_["banner"] = false;
  save();
}

}  // namespace game::lib_ads_adapters
