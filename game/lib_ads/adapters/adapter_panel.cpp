/*
 * Builds a column of test buttons for one network's adapter, in developer builds only. The layout
 * comes from the network's record or is derived from its offered operations; its groups are
 * expanded into rows against the test data, and each row becomes a button whose press is looked up
 * by its "do" word. Presses go through the adapter or straight to its plug-in, and answers show up
 * as debug lines, changed labels or `info_event` posts. Switches and the banner edge live in the
 * globals record or in the adapter, outside the panel.
 */
#include "game/lib_ads/adapters/adapter_panel.hpp"

#if TOLVY_DEVTOOLS
#include <cctype>

#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/core/debug_buttons.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"

namespace game::lib_ads_adapters {
namespace {
using GroupPtr = std::shared_ptr<engine::display::Group>;

std::string button_name(const std::string& label) {
  std::string out = "adapter_test_";
  // Letters are lowered and other characters than letters and digits become underscores, so "Show
  // banner top" gives "adapter_test_show_banner_top". Labels that differ only in punctuation or
  // case get the same name.
  for (char c : label) out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  return out;
}

std::string yes_no(bool v) { return v ? "true" : "false"; }

void info_event(const std::string& provider, const std::string& field, const Json& value) {
  auto& g = game::globals();
  if (!g.rt) return;
  // `field` is a key chosen at run time, so a listener finds the answer under a name such as
  // "rewarded_ready".
  g.rt->bus().post("info_event", Json{{"name", "info_event"}, {"provider", provider}, {field, value}});
}

// The layout a network without one of its own gets, from what its adapter offers.
Json default_panel(const Network& n) {
  Json groups = Json::array();
  auto button = [](const char* label, const char* act, const char* params = nullptr) {
    Json b{{"label", label}, {"do", act}};
    if (params) b["params"] = params;
    return b;
  };
  groups.push_back(Json::array({button("Init", "init", "init_params")}));
  if (n.offers.count("load_banner")) {
    // Both show buttons use the same test table; the bottom one lays its "set" fields over it when
    // pressed, which changes the edge without a second table.
    Json g = Json::array({button("Show banner top", "banner", "banner_params"),
                          Json{{"label", "Show banner bot"}, {"do", "banner"}, {"params", "banner_params"}, {"set", {{"yAlign", "bottom"}}}},
                          button("Hide banner", "hide_banner")});
    if (n.offers.count("destroy_banner")) g.push_back(button("Destroy banner", "destroy_banner"));
    groups.push_back(g);
  }
  if (n.offers.count("load_interstitial"))
    groups.push_back(Json::array({button("Load interstitial", "load_interstitial", "interstitial_params"),
                                  button("Show interstitial", "show_interstitial", "interstitial_params"),
                                  button("Interstitial ready", "interstitial_ready")}));
  if (n.offers.count("load_video"))
    groups.push_back(Json::array({button("Load video", "load_video", "video_params"),
                                  button("Show video", "show_video", "video_params"),
                                  button("Video ready", "video_ready")}));
  if (n.offers.count("load_rewarded_video"))
    groups.push_back(Json::array({button("Load Rewarded", "load_rewarded_video", "rewarded_video_params"),
                                  button("Show Rewarded", "show_rewarded_video", "rewarded_video_params"),
                                  button("Rewarded Ready", "rewarded_ready", "rewarded_video_params")}));
  return Json{{"first_y", 15}, {"groups", groups}};
}

// A panel's own switches and banner edge, by network, kept for the run so that a panel built
// again shows them as they were left.
Json& panel_state(const std::string& provider) {
  // The type is local to this function, so the record it keys in the globals can be reached only
  // through here.
  struct Kept {
    Json by_provider = Json::object();
  };
  Json& all = game::globals().module<Kept>().by_provider;
  // The entry is made on first use, so callers can write through the returned reference without
  // checking for it.
  if (!all.contains(provider)) all[provider] = Json{{"edge", "top"}};
  return all[provider];
}

// A switch of the network's own where the adapter has one, else the panel's.
struct Switch {
  NetworkAdapter& a;
  std::string name;
  bool get() const {
    // An own switch is the adapter's live variable, so the panel also shows changes made
    // elsewhere; a panel switch never touched reads as off.
    if (bool* own = a.own_switch(name)) return *own;
    return panel_state(a.provider_id()).value(name, false);
  }
  void set(bool on) const {
    if (bool* own = a.own_switch(name)) *own = on;
    else panel_state(a.provider_id())[name] = on;
  }
};

bool setting_on(const std::string& when) {
  // For example, "!debug" shows a row while `debug` is off, and "debug" while it is on.
  const bool negate = !when.empty() && when[0] == '!';
  const bool on = settings::flag(game::globals().zerilo_settings, negate ? when.substr(1) : when);
  return negate ? !on : on;
}

// Whether a row shows: "when" names a setting that must be on ("!name": off), "when_plugin" a
// function the plug-in must have.
bool shown(NetworkAdapter& a, const Json& b) {
  const std::string when = utils::text_field(b, "when");
  if (!when.empty() && !setting_on(when)) return false;
  const std::string fn = utils::text_field(b, "when_plugin");
  // A row that names a function is hidden when there is no plug-in at all, not only when the
  // plug-in lacks it.
  return fn.empty() || (a.plugin() && a.plugin()->has(fn));
}

std::string with_name(std::string label, const Json& entry) {
  const auto at = label.find("{name}");
  // 6 is the length of "{name}", and only its first occurrence is replaced: "Load {name}" with an
  // entry named "A" becomes "Load A".
  if (at != std::string::npos) label.replace(at, 6, utils::text_field(entry, "name"));
  return label;
}

// The label a button shows when the panel is built; switches and the edge show their state.
std::string first_label(NetworkAdapter& a, const Json& b) {
  const std::string act = utils::text_field(b, "do"), label = utils::text_field(b, "label");
  if (act == "banner_pos") return label + ": " + panel_state(a.provider_id()).value("edge", "top");
  if (act == "sticker") {
    // Any number but 0 counts as on, and an absent setting reads as 2, so the sticker starts as ON
    // unless the adapter's own switch says otherwise.
    bool on = utils::number_field(game::globals().zerilo_settings, "banner_sticker", 2) != 0;
    if (bool* own = a.own_switch("auto_banner_sticker")) on = *own;
    return label + ": " + (on ? "ON" : "OFF");
  }
  // With "plain_first" the button keeps its plain label until the first press, after which press
  // writes the on or off label.
  if (act == "toggle" && b.contains("on_label") && !b.value("plain_first", false))
    return utils::text_field(b, Switch{a, utils::text_field(b, "switch")}.get() ? "on_label" : "off_label");
  return label;
}

// A button is 150 wide, or 250 when one of the labels it can show would not fit in 150.
double button_width(NetworkAdapter& a, const Json& b) {
  if (b.contains("width")) return utils::number_field(b, "width", 150);
  // The on and off labels are measured too, since a press swaps the text but not the width. A text
  // over 142 units wide (150 less 8 of margin) gets the wide button.
  for (const char* key : {"label", "on_label", "off_label"}) {
    std::string label = key == std::string("label") ? first_label(a, b) : utils::text_field(b, key);
    if (label.empty()) continue;
    const engine::display::Text t(label, "native.systemFontBold", 12);
    if (t.width() > 150 - 8) return 250;
  }
  return 150;
}

// The `info_event` of a ready button: the answer as a boolean or as text ("nil" where asked
// for when there is no plug-in).
void report_ready(NetworkAdapter& a, const Json& b, const char* legacy_field, bool ready) {
  if (!b.contains("info")) return;
  // "info" may be a boolean or a field name: true posts under the legacy field, false posts
  // nothing, and a name posts under that name.
  if (b["info"].is_boolean()) {
    if (!b["info"].get<bool>()) return;
    // Only the interstitial field tells a missing plug-in apart: it reports "nil" there, while
    // "rewarded_ready" reports "false".
    const bool nil = std::string(legacy_field) == "interstitial_ready" && !a.plugin();
    return info_event(a.provider_id(), legacy_field, nil ? Json("nil") : Json(yes_no(ready)));
  }
  const Json value = utils::text_field(b, "info_as") == "bool" ? Json(ready) : Json(yes_no(ready));
  info_event(a.provider_id(), utils::text_field(b, "info"), value);
}

void press(NetworkAdapter& a, const Json& b, engine::display::Text& label) {
  // The test data is read at each press and not kept from when the panel was built, so a press
  // uses the table for the store set now.
  const Json data = settings_test(a.provider_id());
  const std::string act = utils::text_field(b, "do");
  const std::string table = utils::text_field(b, "params");
  // No table name gives an empty hook, "entry" gives the list entry stored with the row by expand,
  // and any other name a table of the test data. What is not an object is replaced by an empty
  // one, as the merge below needs an object.
  Json params = table.empty() ? Json::object() : table == "entry" ? b.value("entry", Json::object()) : data.value(table, Json::object());
  if (!params.is_object()) params = Json::object();
  if (auto set = b.find("set"); set != b.end() && set->is_object()) params.update(*set);
  NetworkStandIn* plugin = a.plugin();
  // True only with a plug-in present, so code behind has() may use `plugin` without a null check
  // of its own.
  auto has = [plugin](const std::string& fn) { return plugin && plugin->has(fn); };
  const std::string id = a.provider_id();
  if (act == "init") a.init(params);
  else if (act == "load_interstitial") a.load_interstitial(params);
  else if (act == "show_interstitial") a.show_interstitial(params);
  else if (act == "load_video") a.load_video(params);
  else if (act == "show_video") a.show_video(params);
  else if (act == "load_rewarded_video") a.load_rewarded_video(params);
  else if (act == "show_rewarded_video") a.show_rewarded_video(params);
  else if (act == "load_banner") a.load_banner(params);
  else if (act == "hide_banner") a.hide_banner(params);
  else if (act == "destroy_banner") a.destroy_banner(params);
  else if (act == "show_banner") a.show_banner(params);
  else if (act == "banner") {
    // The banner buttons change only their copy of the test hook; with the panel's edge a
    // new hook holds the test ids, the edge and the button's own fields.
    Json hook = params;
    if (b.value("edge", false)) {
      // The hook is built anew here, so the button's "set" fields have to be laid over it a second
      // time; a "yAlign" among them wins over the panel's edge.
      hook = Json{{"pid", params.value("pid", Json())}, {"sid", params.value("sid", Json())},
                  {"yAlign", panel_state(id).value("edge", "top")}};
      if (auto set = b.find("set"); set != b.end() && set->is_object()) hook.update(*set);
    }
    // The banner that stands is taken down first, so the load that follows starts without one.
    a.destroy_banner(hook);
    const double delay = utils::number_field(b, "delay", 0);
    auto& g = game::globals();
    if (delay <= 0 || !g.rt) return a.load_banner(hook);
    // The timer holds the adapter weakly: a load still waiting when the adapter goes away is
    // dropped and does not keep it alive.
    std::weak_ptr<NetworkAdapter> weak = a.shared_from_this();
    g.rt->timers().after(delay, [weak, hook](const engine::TimerEvent&) {
      if (auto held = weak.lock()) held->load_banner(hook);
    });
  } else if (act == "banner_pos") {
    Json& st = panel_state(id);
    // Only the kept edge changes; a banner already up stays where it is until a button with "edge"
    // loads one again.
    st["edge"] = st.value("edge", "top") == "top" ? "bottom" : "top";
    label.text = utils::text_field(b, "label") + ": " + st["edge"].get<std::string>();
    a.debug("set banner pos: " + st["edge"].get<std::string>());
  } else if (act == "plugin_ready") {
    if (b.value("needs_plugin", false) && !plugin) return;
    const std::string kind = utils::text_field(b, "ask");
    const bool ready = plugin && plugin->is_loaded(kind);
    a.debug(utils::text_field(b, "say") + yes_no(ready));
    report_ready(a, b, kind == "rewarded" ? "rewarded_ready" : "interstitial_ready", ready);
  } else if (act == "interstitial_ready" || act == "video_ready") {
    // The plug-in is asked directly, so the network's own id checks play no part; without a
    // plug-in the answer is false.
    const bool ready = plugin && plugin->is_loaded(act == "video_ready" ? "video" : "interstitial");
    a.debug((act == "video_ready" ? "video ready: " : "Interstitial ready: ") + yes_no(ready));
    report_ready(a, b, "interstitial_ready", ready);
  } else if (act == "rewarded_ready") {
    // Unlike the two above, this goes through the adapter, so the network's `ready` rule and
    // needed id decide the answer.
    const bool ready = a.is_rewarded_video_ready(params);
    // An empty saying: the adapter's own debug line tells the answer.
    const std::string say = b.contains("say") ? utils::text_field(b, "say") : "video ready: ";
    if (!say.empty()) a.debug(say + yes_no(ready));
    report_ready(a, b, "rewarded_ready", ready);
  } else if (act == "command") {
    const std::string fn = utils::text_field(b, "fn");
    if (b.contains("say")) a.debug(utils::text_field(b, "say"));
    if (has(fn)) plugin->command(fn, b.value("args", Json::object()));
  } else if (act == "toggle") {
    // Leaving before the flip keeps the switch and its label as they were when a needed plug-in is
    // absent.
    if (b.value("needs_plugin", false) && !plugin) return;
    const Switch sw{a, utils::text_field(b, "switch")};
    const bool on = !sw.get();
    // The switch changes even if the plug-in lacks the function, since the adapter or the panel's
    // "when_switch" groups may read it.
    sw.set(on);
    if (b.contains("say")) a.debug(utils::text_field(b, "say") + yes_no(on));
    const std::string fn = utils::text_field(b, "fn");
    Json args{{"on", on}};
    // These arguments replace the plain {"on"} form: with `debug` on and the switch turned off,
    // the plug-in gets debug true and api false.
    if (b.value("with_debug", false)) args = Json{{"debug", settings::flag(game::globals().zerilo_settings, "debug")}, {"api", on}};
    if (has(fn)) plugin->command(fn, args);
    if (b.contains("on_label")) label.text = utils::text_field(b, on ? "on_label" : "off_label");
  } else if (act == "gdpr_status") {
    a.debug("GDPR status: " + (plugin ? utils::to_text(plugin->answer("get_gdpr_status")) : std::string("nil")));
  } else if (act == "gdpr_toggle") {
    if (!has("set_gdpr_status")) return;
    // A status of 1 becomes 4 and any other status becomes 1, so repeated presses swap between the
    // two; the on label goes with 1.
    const int now = plugin->answer("get_gdpr_status") == 1 ? 4 : 1;
    plugin->command("set_gdpr_status", Json{{"value", now}});
    label.text = utils::text_field(b, now == 1 ? "on_label" : "off_label");
  } else if (act == "test_mode") {
    if (plugin) plugin->set_test_mode(b.value("on", false));
  } else if (act == "sticker") {
    // Without a switch of the adapter's own, the label is the only record of the state: a label
    // showing "OFF" means this press turns the sticker on. The wording set below must therefore
    // keep "ON" and "OFF".
    bool on = label.text.find("OFF") != std::string::npos;
    if (bool* own = a.own_switch("auto_banner_sticker")) on = *own = !*own;
    if (has("set_auto_banner_sticker")) {
      const int image = static_cast<int>(utils::number_field(game::globals().zerilo_settings, "banner_sticker", 2));
      plugin->command("set_auto_banner_sticker", Json{{"on", on}, {"image", image}});
      a.debug("get_auto_banner_sticker: " + utils::to_text(plugin->answer("get_auto_banner_sticker")));
      plugin->command("show_banner_sticker", Json{{"on", on}});
    }
    label.text = utils::text_field(b, "label") + ": " + (on ? "ON" : "OFF");
  } else if (act == "set_test_devices" || act == "clear_test_devices") {
    // With no test devices configured the set button sends an empty list, the same as the clear
    // button.
    Json list = act == "clear_test_devices" ? Json::array() : lib_ads_utils::get_test_devices().value_or(Json::array());
    if (has("set_test_devices")) plugin->command("set_test_devices", list);
  } else if (act == "list_test_devices" || act == "mediation_debugger") {
    if (has(act)) plugin->command(act);
  } else if (act == "banner_info") {
    Json rec{{"name", "info_event"}, {"provider", id}, {"info", "library not available"}};
    // The fixed 320 by 50 is reported only while the plug-in has a banner standing; without one,
    // or without a plug-in, the text above goes out.
    if (auto banner = plugin ? plugin->banner() : nullptr) rec = Json{{"name", "info_event"}, {"provider", id}, {"width", 320}, {"height", 50}};
    game::globals().rt->bus().post("info_event", rec);
    utils::print_r(rec, "Banner info:");
  } else if (act == "ad_inspector") {
    if (has("open_ad_inspector")) plugin->command("open_ad_inspector");
    else a.debug("ad inspector not available");
  }
}

// One group of a layout as a list of rows to lay out: a plain list, or an object whose rows
// repeat for each entry of a test-data list ("each") and show only under a switch of the
// network ("when_switch") or with a test-data table ("when_params").
struct Row {
  Json button;
  double gap = -1;  // from the button above; -1: the usual 25 or 50
};
// Each inner list is laid out as a block of its own. A group hidden by its switch or its missing
// table gives no blocks, and so takes up no room in the panel.
std::vector<std::vector<Row>> expand(NetworkAdapter& a, const Json& group, const Json& data) {
  std::vector<std::vector<Row>> out;
  const Json rows = group.is_array() ? group : group.value("rows", Json::array());
  if (group.is_object()) {
    const std::string sw = utils::text_field(group, "when_switch");
    if (!sw.empty() && !Switch{a, sw}.get()) return out;
    const std::string needs = utils::text_field(group, "when_params");
    if (!needs.empty() && !data.contains(needs)) return out;
  }
  const std::string each = group.is_object() ? utils::text_field(group, "each") : std::string();
  // Without "each" a single null entry makes the loop run once; with it, a list of three entries
  // gives up to three blocks of the same rows.
  const Json entries = each.empty() ? Json::array({Json()}) : data.value(each, Json::array());
  for (const auto& entry : entries) {
    std::vector<Row> made;
    for (const auto& b : rows) {
      if (!shown(a, b)) continue;
      Row r{b, utils::number_field(b, "gap", -1)};
      if (!each.empty()) {
        r.button["label"] = with_name(utils::text_field(b, "label"), entry);
        // The row carries its own copy of the entry, which press later uses as the hook when
        // "params" is "entry".
        r.button["entry"] = entry;
      }
      made.push_back(r);
    }
    // An entry whose rows are all hidden is dropped, as an empty block would otherwise use up
    // "first_gap".
    if (made.empty()) continue;
    // Only the first block of the group takes this gap, over any "gap" of its first row; later
    // blocks keep theirs or the usual 50.
    if (out.empty() && group.is_object() && group.contains("first_gap")) made[0].gap = utils::number_field(group, "first_gap", 50);
    out.push_back(made);
  }
  return out;
}
}  // namespace

Json settings_test(const std::string& provider) {
  const Json& all = data_table("data/lib_ads/settings_test.json", "LIB_ADS_SETTINGS_TEST");
  const std::string store = settings::text(game::globals().zerilo_settings, "targetPlatform");
  const Json by_store = all.value(store, Json::object());
  // A missing store, provider or table ends as an empty object, so callers can use value and
  // contains on the result without a type check.
  const Json entry = by_store.is_object() ? by_store.value(provider, Json::object()) : Json::object();
  return entry.is_object() ? entry : Json::object();
}

// Rows hidden by settings, switches or plug-in functions are decided now, so a press that changes
// one shows its effect on them only in a panel built again.
std::shared_ptr<engine::display::Group> test(NetworkAdapter& adapter, double x, double y) {
  adapter.debug("Generate test buttons");
  const Json layout = adapter.network().panel.is_object() ? adapter.network().panel : default_panel(adapter.network());
  const Json data = settings_test(adapter.provider_id());
  if (layout.value("dump", false)) utils::print_r(data, "test params");
  auto panel = std::make_shared<engine::display::Group>();
  panel->name = "adapter_test_" + adapter.provider_id();
  panel->x = x;
  panel->y = y;
  // The buttons hold the adapter weakly, so a panel left on screen does not keep it alive.
  // shared_from_this needs an adapter that is owned by a shared_ptr.
  std::weak_ptr<NetworkAdapter> weak = adapter.shared_from_this();
  double at = layout.value("first_y", 15.0);
  bool first = true;
  for (const auto& group : layout.value("groups", Json::array())) {
    for (const auto& rows : expand(adapter, group, data)) {
      bool first_in_group = true;
      for (const auto& r : rows) {
        // With `first_y` 15, a block of one button and then a block of three stand at 15, 65, 90
        // and 115: 50 before a new block, 25 within it. A row's own gap, 0 included, replaces
        // either.
        if (!first) at += r.gap >= 0 ? r.gap : first_in_group ? 50 : 25;
        first = first_in_group = false;
        const Json& b = r.button;
        const std::string name = button_name(utils::text_field(b, "label"));
        if (utils::text_field(b, "do") == "test_suite") {
          // The network's own button, made afresh and placed in the panel.
          auto suite = adapter.load_test_suite(true, true);
          // The position has already moved on, so a network without a suite button leaves that
          // row's space empty.
          if (!suite) continue;
          // It is taken out of the group it was made in before being placed at the panel's own
          // coordinates.
          suite->remove_self();
          suite->x = 75;
          suite->y = at;
          panel->insert(suite);
          continue;
        }
        panel->insert(debug_buttons::button(
            name, first_label(adapter, b), 75, at,
            [weak, b](engine::display::Text& t) {
              if (auto a = weak.lock()) press(*a, b, t);
            },
            button_width(adapter, b)));
      }
    }
  }
  return panel;
}

std::shared_ptr<engine::display::Group> generate_ad_inspector_button(NetworkAdapter& admob, const Json& params, bool force,
                                                                     engine::display::Group* group) {
  // `force` gives the button even with `debug` off; otherwise the caller gets null and has to
  // allow for it.
  if (!settings::flag(game::globals().zerilo_settings, "debug") && !force) return nullptr;
  std::weak_ptr<NetworkAdapter> weak = admob.shared_from_this();
  const Json p = params.is_object() ? params : Json::object();
  auto button = debug_buttons::button(button_name("Ad Inspector"), "Ad Inspector", utils::number_field(p, "x", 0),
                                      utils::number_field(p, "y", 0), [weak](engine::display::Text& t) {
                                        // A row with nothing but its "do" word is enough for
                                        // press, so this button acts exactly as the one in a panel
                                        // does.
                                        if (auto a = weak.lock()) press(*a, Json{{"do", "ad_inspector"}}, t);
                                      });
  // Without a group the button is only returned, and placing it is left to the caller.
  if (group) group->insert(button);
  return button;
}

}  // namespace game::lib_ads_adapters
#endif
