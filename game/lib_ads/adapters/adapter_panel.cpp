#include "game/lib_ads/adapters/adapter_panel.hpp"

#if TOLVY_DEVTOOLS
#include <cctype>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"

namespace game::lib_ads_adapters {
namespace {
using GroupPtr = std::shared_ptr<engine::display::Group>;

std::string button_name(const std::string& label) {
  std::string out = "adapter_test_";
  for (char c : label) out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  return out;
}

std::string yes_no(bool v) { return v ? "true" : "false"; }

void info_event(const std::string& provider, const std::string& field, const Json& value) {
  auto& g = game::globals();
  if (!g.rt) return;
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

// Whether a row shows under the settings: "when" names a setting that must be on, "!name" off.
bool shown(const Json& b) {
  const std::string when = utils::text_field(b, "when");
  if (when.empty()) return true;
  const bool negate = when[0] == '!';
  const bool on = settings::flag(game::globals().zerilo_settings, negate ? when.substr(1) : when);
  return negate ? !on : on;
}

void press(NetworkAdapter& a, const Json& b, engine::display::Text& label) {
  const Json data = settings_test(a.provider_id());
  const std::string act = utils::text_field(b, "do");
  const std::string table = utils::text_field(b, "params");
  Json params = table.empty() ? Json::object() : data.value(table, Json::object());
  if (auto set = b.find("set"); set != b.end() && set->is_object()) params.update(*set);
  NetworkStandIn* plugin = a.plugin();
  const std::string id = a.provider_id();
  if (act == "init") a.init(params);
  else if (act == "load_interstitial") a.load_interstitial(params);
  else if (act == "show_interstitial") a.show_interstitial(params);
  else if (act == "load_video") a.load_video(params);
  else if (act == "show_video") a.show_video(params);
  else if (act == "load_rewarded_video") a.load_rewarded_video(params);
  else if (act == "show_rewarded_video") a.show_rewarded_video(params);
  else if (act == "hide_banner") a.hide_banner(params);
  else if (act == "destroy_banner") a.destroy_banner(params);
  else if (act == "show_banner") a.show_banner(params);
  else if (act == "banner") {
    // The banner buttons change only their copy of the test hook.
    a.destroy_banner(params);
    a.load_banner(params);
  } else if (act == "interstitial_ready" || act == "video_ready") {
    const bool ready = plugin && plugin->is_loaded(act == "video_ready" ? "video" : "interstitial");
    a.debug((act == "video_ready" ? "video ready: " : "Interstitial ready: ") + yes_no(ready));
    if (b.value("info", false)) info_event(id, "interstitial_ready", plugin ? Json(yes_no(ready)) : Json("nil"));
  } else if (act == "rewarded_ready") {
    const bool ready = a.is_rewarded_video_ready(params);
    a.debug("video ready: " + yes_no(ready));
    if (b.value("info", false)) info_event(id, "rewarded_ready", yes_no(ready));
  } else if (act == "test_mode") {
    if (plugin) plugin->set_test_mode(b.value("on", false));
  } else if (act == "sticker") {
    const bool on = label.text.find("OFF") != std::string::npos;
    if (plugin) plugin->command("set_auto_banner_sticker", Json{{"on", on}});
    label.text = std::string("Banner sticker: ") + (on ? "ON" : "OFF");
  } else if (act == "set_test_devices" || act == "clear_test_devices") {
    Json list = act == "clear_test_devices" ? Json::array() : lib_ads_utils::get_test_devices().value_or(Json::array());
    if (plugin) plugin->command("set_test_devices", list);
  } else if (act == "list_test_devices" || act == "mediation_debugger") {
    if (plugin) plugin->command(act);
  } else if (act == "banner_info") {
    Json rec{{"name", "info_event"}, {"provider", id}, {"info", "library not available"}};
    if (auto banner = plugin ? plugin->banner() : nullptr) rec = Json{{"name", "info_event"}, {"provider", id}, {"width", 320}, {"height", 50}};
    game::globals().rt->bus().post("info_event", rec);
    utils::print_r(rec, "Banner info:");
  } else if (act == "ad_inspector") {
    if (plugin) plugin->command("open_ad_inspector");
    else a.debug("ad inspector not available");
  }
}
}  // namespace

std::shared_ptr<engine::display::Group> debug_button(const std::string& name, const std::string& label, double width,
                                                     double x, double y, std::function<void(engine::display::Text&)> act) {
  auto b = std::make_shared<engine::display::Group>();
  b->name = name;
  b->x = x;
  b->y = y;
  auto back = std::make_shared<engine::display::Rect>(width, 30, 3);
  back->fill = {0.86f, 0.86f, 0.86f, 1};
  back->stroke = {0.55f, 0.55f, 0.55f, 1};
  back->stroke_width = 1;
  b->insert(back);
  auto text = std::make_shared<engine::display::Text>(label, "native.systemFontBold", 12);
  text->color = {0.12f, 0.12f, 0.12f, 1};
  b->insert(text);
  std::weak_ptr<engine::display::Text> wt = text;
  b->add_touch_listener([act, wt](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::ended)
      if (auto t = wt.lock()) act(*t);
    return true;
  });
  return b;
}

Json settings_test(const std::string& provider) {
  const Json& all = data_table("data/lib_ads/settings_test.json", "LIB_ADS_SETTINGS_TEST");
  const std::string store = settings::text(game::globals().zerilo_settings, "targetPlatform");
  const Json by_store = all.value(store, Json::object());
  const Json entry = by_store.is_object() ? by_store.value(provider, Json::object()) : Json::object();
  return entry.is_object() ? entry : Json::object();
}

std::shared_ptr<engine::display::Group> test(NetworkAdapter& adapter, double x, double y) {
  adapter.debug("Generate test buttons");
  const Json layout = adapter.network().panel.is_object() ? adapter.network().panel : default_panel(adapter.network());
  auto panel = std::make_shared<engine::display::Group>();
  panel->name = "adapter_test_" + adapter.provider_id();
  panel->x = x;
  panel->y = y;
  std::weak_ptr<NetworkAdapter> weak = adapter.shared_from_this();
  double at = layout.value("first_y", 15.0);
  bool first = true;
  for (const auto& group : layout.value("groups", Json::array())) {
    bool first_in_group = true;
    for (const auto& b : group) {
      if (!shown(b)) continue;
      if (!first) at += first_in_group ? 50 : 25;
      first = first_in_group = false;
      const std::string name = utils::text_field(b, "label");
      std::string label = name;
      if (utils::text_field(b, "do") == "sticker")
        label = std::string("Banner sticker: ") + (utils::number_field(game::globals().zerilo_settings, "banner_sticker", 2) != 0 ? "ON" : "OFF");
      panel->insert(debug_button(button_name(name), label, utils::number_field(b, "width", 150), 75, at, [weak, b](engine::display::Text& t) {
        if (auto a = weak.lock()) press(*a, b, t);
      }));
    }
  }
  return panel;
}

std::shared_ptr<engine::display::Group> generate_ad_inspector_button(NetworkAdapter& admob, const Json& params, bool force,
                                                                     engine::display::Group* group) {
  if (!settings::flag(game::globals().zerilo_settings, "debug") && !force) return nullptr;
  std::weak_ptr<NetworkAdapter> weak = admob.shared_from_this();
  const Json p = params.is_object() ? params : Json::object();
  auto button = debug_button(button_name("Ad Inspector"), "Ad Inspector", 150, utils::number_field(p, "x", 0), utils::number_field(p, "y", 0),
                            [weak](engine::display::Text& t) {
                              if (auto a = weak.lock()) press(*a, Json{{"do", "ad_inspector"}}, t);
                            });
  if (group) group->insert(button);
  return button;
}

}  // namespace game::lib_ads_adapters
#endif
