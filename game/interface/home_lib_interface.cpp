#include "game/interface/home_lib_interface.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/minigames/minigame_lib_ui.hpp"
#include "engine/display/stage.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/store_defs.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/lib_ads/lib_cmp.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_gdpr_notice.hpp"
#include "game/services/lib_notification.hpp"
#include "game/services/lib_daily_challenge.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

struct State {
  Fields fields;
  std::shared_ptr<Interface> hud;
  std::uint64_t app_listener = 0, update_listener = 0, video_listener = 0;
  std::optional<std::vector<std::string>> scenes_def;
  std::map<std::string, int> scenes_num_def;
  engine::display::GroupPtr popups_layer;
  std::optional<Defs> defs;
  std::uint64_t video_offers = 0;  // ids of rewarded-video offers
};
State& state() { return game::globals().module<State>(); }

[[maybe_unused]] void debug(const std::string& message) { utils::debug_print("HOME_LIB_INTERFACE", message, true); }

void build_ring(State& s) {
  if (s.scenes_def) return;
  s.scenes_def = std::vector<std::string>{};
  const bool land = constants::flag("tolvyland_enabled", true);
  std::vector<std::string> rooms = defs().rooms;
  if (rooms.empty()) {
    // Without its table the HUD still walks the house.
    LOG.always("no room list in home_lib_interface_defs; the house rooms are used");
    rooms = {"home_bathroom", "home_kitchen", "home_livingroom", "home_bedroom", "home_tolvyland"};
  }
  for (const std::string& room : rooms)
    if (land || room != "home_tolvyland") s.scenes_def->push_back(room);
  s.scenes_num_def.clear();
  for (std::size_t i = 0; i < s.scenes_def->size(); ++i) s.scenes_num_def[(*s.scenes_def)[i]] = static_cast<int>(i) + 1;
}

// Only in these rooms does the shop button open the furniture editor.
bool is_furniture_room(const std::string& scene) { return scenes_num_def().count(scene) != 0; }

rooms::RoomScene* room_scene(const std::string& name) {
  auto* sm = game::globals().composer;
  if (!sm || !sm->current() || sm->current_name() != name) return nullptr;
  return dynamic_cast<rooms::RoomScene*>(sm->current());
}
rooms::RoomScene* current_room_scene() {
  auto* sm = game::globals().composer;
  return sm ? dynamic_cast<rooms::RoomScene*>(sm->current()) : nullptr;
}
std::string current_name() {
  auto* sm = game::globals().composer;
  return sm ? sm->current_name() : std::string();
}
std::string overlay_name() {
  auto* sm = game::globals().composer;
  return sm ? sm->overlay_name() : std::string();
}
void close_overlay() {
  auto* sm = game::globals().composer;
  if (sm && !sm->overlay_name().empty()) sm->hide_overlay();
}
bool open_overlay(const std::string& name, const std::string& effect, double time) {
  auto* sm = game::globals().composer;
  if (!sm || !sm->has_scene(name)) {
    LOG("overlay " + name + " is not there");
    return false;
  }
  engine::scene::OverlayOptions o;
  o.effect = effect;
  o.time = time;
  o.is_modal = true;
  return sm->show_overlay(name, o);
}
// The HUD and the popups layer go above the scenes and below the native services' layer, so a
// scene change neither covers nor removes them.
void place_on_stage(const std::shared_ptr<Interface>& hud) {
  auto& stage = game::globals().stage;
  if (!stage) return;
  auto& popups = state().popups_layer;
  if (popups) popups->remove_self();
  popups = std::make_shared<engine::display::Group>();
  popups->name = "popups_layer";
  int at = static_cast<int>(stage->num_children());
  for (std::size_t i = 0; i < stage->num_children(); ++i)
    if (stage->child(i)->name == "native") at = static_cast<int>(i);
  stage->insert(static_cast<std::size_t>(at), hud);
  stage->insert(static_cast<std::size_t>(at) + 1, popups);
}
}  // namespace

// ---- module state ----

std::shared_ptr<Interface>& main_interface() { return state().hud; }
Fields& fields() { return state().fields; }
bool& shop_mode() { return state().fields.shop_mode; }

const std::vector<std::string>& scenes_def() {
  build_ring(state());
  return *state().scenes_def;
}
const std::map<std::string, int>& scenes_num_def() {
  build_ring(state());
  return state().scenes_num_def;
}
void reset_scenes_def() {
  state().scenes_def.reset();
  state().defs.reset();
}

// ---- the shared definition tables ----

namespace {
double num(const Json& r, const char* key, double fallback = 0) {
  return r.contains(key) && r[key].is_number() ? r[key].get<double>() : fallback;
}
std::string str(const Json& r, const char* key) { return utils::text_field(r, key); }
IconDef icon_def(const Json& r) {
  if (!r.is_object()) return {};
  return {str(r, "image"), num(r, "width"), num(r, "height"), num(r, "spacing"), num(r, "offset"), num(r, "rotation")};
}
// A pair [x, y] of numbers into x and y; left as they are otherwise.
void pair(const Json& r, const char* key, double& x, double& y) {
  if (!r.contains(key) || !r[key].is_array() || r[key].size() != 2 || !r[key][0].is_number() || !r[key][1].is_number())
    return;
  x = r[key][0].get<double>();
  y = r[key][1].get<double>();
}
template <class T, class F>
std::map<std::string, T> rows(const Json& table, F read) {
  std::map<std::string, T> out;
  if (table.is_object())
    for (auto& [key, r] : table.items())
      if (r.is_object()) out[key] = read(r);
  return out;
}
Defs read_defs(const Json& d) {
  Defs out;
  if (!d.is_object()) return out;
  for (const Json& r : d.value("rooms", Json::array()))
    if (r.is_string()) out.rooms.push_back(r.get<std::string>());
  for (const Json& r : d.value("status_defs", Json::array()))
    if (r.is_object())
      out.status_defs.push_back({str(r, "need"), str(r, "scene_name"), str(r, "image"), int(num(r, "room")), int(num(r, "icon"))});
  for (const Json& r : d.value("shop_categories", Json::array()))
    if (r.is_object())
      out.shop_categories.push_back({str(r, "kind"), str(r, "icon"), str(r, "icon_active"), num(r, "width", 20), num(r, "height", 20)});
  out.store_button_defs = rows<StoreButtonDef>(d.value("store_button_defs", Json()), [](const Json& r) {
    StoreButtonDef b;
    b.opens = str(r, "opens");
    b.image = str(r, "image");
    b.width = num(r, "width", 31.5);
    b.height = num(r, "height", 31.5);
    if (r.contains("x") && r["x"].is_number()) b.x = r["x"].get<double>();
    b.y = num(r, "y");
    b.in_group = r.value("in_group", false);
    return b;
  });
  out.currency_icons = rows<IconDef>(d.value("currency_icons", Json()), icon_def);
  out.potion_currency_icon = icon_def(d.value("potion_currency_icon", Json()));
  out.price_ad_badge = icon_def(d.value("price_ad_badge", Json()));
  out.price_bar_skins = rows<PriceBarSkin>(d.value("price_bar_skins", Json()), [](const Json& r) {
    PriceBarSkin k{str(r, "side"),       str(r, "middle"),      str(r, "active_side"),  str(r, "active_middle"),
                   num(r, "side_width"), num(r, "side_height"), num(r, "middle_width"), num(r, "middle_height")};
    k.text_size = num(r, "text_size", 9);
    k.text_raise = num(r, "text_raise", 1);
    k.icon_width = num(r, "icon_width", 15);
    k.icon_height = num(r, "icon_height", 20);
    k.icon_raise = num(r, "icon_raise", 0);
    k.xl_icons = r.value("xl_icons", false);
    return k;
  });
  out.box_skins = rows<BoxSkin>(d.value("box_skins", Json()), [](const Json& r) {
    return BoxSkin{str(r, "corner_top"),   str(r, "corner_bottom"), str(r, "edge_top"),       str(r, "edge_bottom"),
                   str(r, "side"),         str(r, "center"),        num(r, "corner_width"),   num(r, "corner_height"),
                   num(r, "side_width"),   num(r, "side_height")};
  });
  out.bar_skins = rows<BarSkin>(d.value("bar_skins", Json()), [](const Json& r) {
    return BarSkin{str(r, "end"), str(r, "middle"), num(r, "width"), num(r, "height")};
  });
  out.text_box_icons = rows<IconDef>(d.value("text_box_icons", Json()), icon_def);
  out.text_presets = rows<TextPreset>(d.value("text_presets", Json()), [](const Json& r) {
    return TextPreset{str(r, "text_id"), num(r, "offset_x")};
  });
  out.switch_skins = rows<SwitchSkin>(d.value("switch_skins", Json()), [](const Json& r) {
    return SwitchSkin{str(r, "on"), str(r, "off"), num(r, "width"), num(r, "height")};
  });
  for (const Json& r : d.value("challenge_day_rewards", Json::array()))
    if (r.is_object()) out.challenge_day_rewards.push_back({str(r, "day"), num(r, "coins")});
  if (d.contains("need_icons") && d["need_icons"].is_object())
    for (auto& [k, v] : d["need_icons"].items())
      if (v.is_string()) out.need_icons[k] = v.get<std::string>();
  out.breadcrumb_boxes = rows<BreadcrumbBox>(d.value("breadcrumb_boxes", Json()), [](const Json& r) {
    return BreadcrumbBox{str(r, "test"), str(r, "group"), str(r, "main_menu"), str(r, "shop_menu"), str(r, "skin_menu")};
  });
  for (const Json& r : d.value("tutorial_pages", Json::array()))
    if (r.is_object()) {
      TutorialPage page;
      page.page = int(num(r, "page"));
      page.room = int(num(r, "room"));
      page.title = str(r, "title");
      page.text = str(r, "text");
      page.action = str(r, "action");
      page.speech = str(r, "speech");
      out.tutorial_pages.push_back(page);
    }
  if (const Json& e = d.value("edit_stick", Json()); e.is_object()) {
    EditStickDef& s = out.edit_stick;
    s.pin = str(e, "pin");
    s.pin_new = str(e, "pin_new");
    s.pin_pressed = str(e, "pin_pressed");
    s.reversed_suffix = str(e, "reversed_suffix");
    s.pin_width = num(e, "pin_width", 29);
    s.pin_height = num(e, "pin_height", 46);
    pair(e, "anchor", s.anchor_x, s.anchor_y);
    pair(e, "anchor_reversed", s.anchor_reversed_x, s.anchor_reversed_y);
    pair(e, "panel", s.panel_x, s.panel_y);
    pair(e, "panel_reversed", s.panel_reversed_x, s.panel_reversed_y);
    // The panel's pieces are stretched, so their records give a size, not the drawing's.
    for (auto [key, piece] : {std::pair{"bar", &s.bar}, {"cap", &s.cap}, {"arrow", &s.arrow}}) {
      const Json& r = e.value(key, Json());
      if (!r.is_object()) continue;
      piece->image = str(r, "image");
      pair(r, "size", piece->width, piece->height);
    }
  }
  return out;
}
}  // namespace

const Defs& defs() {
  State& s = state();
  if (!s.defs) {
    Json d = store_defs::load_data("home_lib_interface_defs", Json::object());
    if (!d.is_object()) LOG.always("home_lib_interface_defs is not a record; the HUD is built without its tables");
    s.defs = read_defs(d);
  }
  return *s.defs;
}

const IconDef* currency_icon(const std::string& key) {
  State& s = state();
  defs();
  auto& icons = s.defs->currency_icons;
  if (auto it = icons.find(key); it != icons.end()) return &it->second;
  // The potions' rows ("potion_3", "potion_3_xl") are added the first time they are needed.
  if (key.rfind("potion_", 0) == 0 && !s.defs->potion_currency_icon.image.empty()) {
    icons[key] = s.defs->potion_currency_icon;
    return &icons[key];
  }
  return nullptr;
}

// ---- entry points ----

namespace {
// The HUD's answer to the system's application events: the offline catch-up first, then a
// refresh after a resume.
void on_app_event(engine::AppEvent e) {
  const char* name = e == engine::AppEvent::suspend  ? "applicationSuspend"
                     : e == engine::AppEvent::resume ? "applicationResume"
                     : e == engine::AppEvent::start  ? "applicationStart"
                                                     : "applicationExit";
  lib_stats::fix_offline_stats_onSystemEvent(name);
  if (e == engine::AppEvent::resume && state().hud) update(true);
}

// Whether the place routes a watch-video dialog's own video result to it.
bool routes_video_dialog() {
  static const char* const places[] = {"home_tolvyland", "home_bedroom", "home_kitchen", "home_livingroom",
                                       "home_bathroom",  "shop_inapps"};
  const std::string here = current_name();
  for (const char* p : places)
    if (here == p) return true;
  if (overlay_name() == "shop_inapps") return true;
  auto* sm = game::globals().composer;
  auto* scene = sm ? dynamic_cast<GameScene*>(sm->current()) : nullptr;
  return scene && scene->allow_gift_box;
}

void on_rewarded_video(const Json& e) {
  if (utils::text_field(e, "action") != "playback_ended") return;
  State& s = state();
  if (!s.hud) return;
  if (s.hud->video_callback.is_set()) {
    auto fn = std::move(s.hud->video_callback.fn);
    s.hud->video_callback.clear();
    if (fn) fn(e);
    return;
  }
  const bool success = e.contains("success") && e["success"].is_boolean() && e["success"].get<bool>();
  if (auto popup = s.hud->popup();
      popup && (popup->type == "challenge_reward" || popup->type == "level_up_reward") && popup->double_game_coins) {
    popup->double_game_coins(success);
    if (popup->last_coins) {
      utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Double challenge reward"}});
      utils::logEvent("rewarded_video_challenge",
                      {{"challenge_coins_doubled", utils::number_text(*popup->last_coins) + " coins"}});
    }
    return;
  }
  if (s.fields.change_video_dialog_state && routes_video_dialog()) {
    auto change = s.fields.change_video_dialog_state;
    change(success ? "thanks" : "error");
  }
}

void apply_shop_button_kind(Interface& hud) {
  if (!constants::flag("use_room_speciffic_shop", false)) return;
  auto it = hud.items.find("button_shop");
  if (it == hud.items.end()) return;
  const std::string here = fields().current_scene;
  const char* which = here == "home_kitchen" ? "food" : here == "home_bathroom" ? "meds" : here == "home_bedroom" ? "clothes" : "furniture";
  it->second->props["target"]["which"] = which;
}
}  // namespace

std::shared_ptr<Interface> new_interface(const Json& params) {
  State& s = state();
  auto& g = game::globals();
  const std::string scene = utils::text_field(params, "current_scene");
  if (!s.hud) {
    s.fields.current_scene = scene;
    s.hud = std::make_shared<Interface>();
    s.hud->create();
    install_alert_look();
    if (!settings::flag(g.zerilo_settings, "hide_gdpr_notice")) lib_gdpr_notice::start();
    place_on_stage(s.hud);
    lib_stats::fix_offline_stats();
    g.utils.show_rate_dialog = [](std::function<void(int)> handler) {
      if (state().hud) state().hud->show_rate_dialog(true, std::move(handler));
    };
    update(true);
    auto& rt = *g.rt;
    rt.remove_app_listener(s.app_listener);
    rt.bus().remove(s.update_listener);
    rt.bus().remove(s.video_listener);
    s.app_listener = rt.on_app_event(on_app_event);
    lib_stats::state().app_events_forwarded = true;
    s.update_listener = rt.bus().add("update_interface", [](Json&) { update(false); });
    s.video_listener = rt.bus().add("rewarded_video_event", [](Json& e) { on_rewarded_video(e); });
    const bool tutorial = lib_stats::state().tutorial_mode;
    if (g.gamenetworks && !tutorial && utils::is_true(g.session, "gpgs") && !s.fields.gpgs_already_signing_in)
      g.gamenetworks->signin();
    if (tutorial) {
      // A new game: the HUD waits hidden and the startup dialog opens within 250 ms.
      s.hud->isVisible = false;
      std::weak_ptr<Interface> weak = s.hud;
      s.hud->timers.set("startup_dialog", lib_object::timers().after(250, [weak](const engine::TimerEvent&) {
        auto hud = weak.lock();
        if (hud && !hud->destroyed() && lib_stats::state().tutorial_mode && !hud->popup("startup_dialog"))
          hud->show_startup_dialog(true);
      }));
    }
  } else {
    s.fields.current_scene = scene;
    s.hud->enable(true);
    s.hud->isVisible = true;
    if (s.fields.keep_edit_mode) s.hud->_button_handler({{"name", "button_buy"}, {"which", "furniture"}});
    s.fields.keep_edit_mode = false;
  }
  auto hud = s.hud;
  hud->check_world_button();
  apply_shop_button_kind(*hud);
  if (auto it = hud->items.find("rewarded_coins"); it != hud->items.end()) {
    static const char* const hidden_in[] = {"home_hospital_reception", "home_disco", "home_gym", "home_school",
                                            "home_gallery"};
    bool hide = false;
    for (const char* h : hidden_in) hide = hide || s.fields.current_scene == h;
    if (auto* button = dynamic_cast<RewardedCoinsButton*>(it->second.get())) {
      button->keep_hidden = hide;
      if (hide) button->is_visible = false;
      else button->rewarded_video_event({{"action", "preload"}, {"success", false}});
    }
  }
  hud->check_show_next_level();
  hud->check_show_challenge();
  hud->check_show_achievement();
  hud->check_show_daily_reward();
  if (lib_notification::is_loaded()) lib_notification::init();
  init_cmp();
  hud->check_visit_friend_mode();
  return hud;
}

void init_cmp() {
  Fields& f = fields();
  if (f.cmp_initialized) return;
  f.cmp_initialized = true;
  lib_cmp::init({true, nullptr});
}

void destroy_interface() {
  State& s = state();
  if (!s.hud) return;
  lib_stats::start_updating(false);
  auto& rt = *game::globals().rt;
  rt.remove_app_listener(s.app_listener);
  rt.bus().remove(s.update_listener);
  rt.bus().remove(s.video_listener);
  s.app_listener = s.update_listener = s.video_listener = 0;
  lib_stats::state().app_events_forwarded = false;
  game::globals().utils.show_rate_dialog = nullptr;
  auto hud = std::move(s.hud);
  s.hud.reset();
  hud->destroy();
  hud->remove_self();
  if (s.popups_layer) s.popups_layer->remove_self();
  s.popups_layer.reset();
}

engine::display::GroupPtr popups_layer() { return state().popups_layer; }

bool onBackButtonPressed(bool leave_to_scene) {
  auto hud = state().hud;
  if (!hud) return false;
  if (hud->popup("dropdown_dialog")) {
    hud->destroy_dropdown();
    return true;
  }
  if (hud->popup("popup_dialog")) {
    hud->destroy_popup(true);
    return true;
  }
  if (hud->popup("popup_dialog_tutorial")) {
    hud->destroy_popup_tutorial(true);
    return true;
  }
  if (!hud->enabled) return true;
  const std::string overlay = overlay_name();
  auto press_close = [&] { hud->button_handler({{"name", "button_close"}}); };
  if (overlay.rfind("hospital_", 0) == 0) {
    auto* sm = game::globals().composer;
    if (auto* scene = dynamic_cast<GameScene*>(sm->overlay()); scene && scene->onBackButtonPressed) {
      scene->onBackButtonPressed();
      return true;
    }
  }
  if (overlay == "wheel_of_fortune" || overlay == "scene_settings") {
    press_close();
    return true;
  }
  if (leave_to_scene) return false;
  press_close();
  return true;
}

void enable_interface(bool on) {
  if (auto& hud = state().hud) hud->enable(on);
}

// ---- bars, counters and level ----

std::optional<double> set_status(const std::string& need, double value, bool no_trans) {
  auto& hud = state().hud;
  if (!hud) return std::nullopt;
  return hud->set_need(need, value, no_trans);
}

void set_coins(double amount) {
  if (auto& hud = state().hud) hud->set_currency("coins_display", amount);
}

void set_diamonds(double amount) {
  if (auto& hud = state().hud) hud->set_currency("diamonds_display", amount);
}

void set_level(std::optional<double> level, std::optional<double> progress, bool no_trans) {
  if (auto& hud = state().hud) hud->set_level_bar(level, progress, no_trans);
}

void update(bool no_trans) {
  if (!state().hud) return;
  const Json& data = lib_stats::state().data;
  if (!data.is_object() || !data.contains("stats") || !data["stats"].is_object()) return;
  const Json& stats = data["stats"];
  if (lib_stats::state().friend_mode) no_trans = true;
  auto number = [&](const char* key) -> std::optional<double> {
    if (stats.contains(key) && stats[key].is_number()) return stats[key].get<double>();
    return std::nullopt;
  };
  for (const char* need : {"food", "health", "sleep", "fun"})
    if (auto v = number(need)) set_status(need, *v, no_trans);
  if (auto v = number("coins")) set_coins(*v);
  if (auto v = number("diamonds")) set_diamonds(*v);
  auto level = number("level"), progress = number("progress");
  if (level || progress) set_level(level, progress, no_trans);
}

void update_price_button(const Json& params, std::function<void(bool used)> room_callback) {
  auto& hud = state().hud;
  if (!hud) return;
  hud->show_price_button();
  if (room_callback) hud->price_room_callback = std::move(room_callback);
  hud->update_price(params);
}

void show_settings(bool on) {
  if (auto& hud = state().hud) hud->show_settings(on);
}

void show_achievements(bool on) {
  if (auto& hud = state().hud) hud->show_achievements(on);
}

// ---- the rewarded-video protocol ----

bool can_show_video(const std::string& placement, bool check_only) {
  auto& g = game::globals();
  if (!utils::is_true(g.session, "show_video") || !g.lib_ads) return false;
  return check_only ? g.lib_ads->check_is_video_ready(placement) : g.lib_ads->is_video_ready(placement);
}

bool offer_rewarded_video(const std::string& placement, std::function<void()> reward,
                          const std::shared_ptr<lib_object::LibObject>& owner) {
  State& s = state();
  if (!s.hud) return false;
  if (!can_show_video(placement)) {
    s.hud->show_watch_video_dialog("true", nullptr, 0, "", "coins");
    s.hud->show_watch_video_dialog("set_error");
    return false;
  }
  const std::uint64_t id = ++s.video_offers;
  s.hud->video_callback.clear();
  s.hud->video_callback.id = id;
  s.hud->video_callback.fn = [reward](const Json& e) {
    if (utils::text_field(e, "action") == "playback_ended" && e.contains("success") && e["success"] == true && reward)
      reward();
  };
  if (owner) {
    owner->data["interface_video_callback"] = id;
    auto previous = owner->on_destroy;
    std::weak_ptr<lib_object::LibObject> weak = owner;
    owner->on_destroy = [previous, weak, id] {
      if (previous) previous();
      auto& hud = state().hud;
      if (hud && hud->video_callback.id == id && hud->video_callback.fn) {
        hud->video_callback.clear();
        hud->video_callback.on_destroy_nil = true;
      }
      if (auto o = weak.lock()) o->data.erase("interface_video_callback");
    };
  }
  game::globals().lib_ads->show_video(placement);
  return true;
}

// ---- the HUD object ----

namespace {
const char* const k_layers[] = {"shop_bg", "edit_buttons", "next_prev", "status",       "other",
                                "shop",    "shop_menu",    "home_menu", "visit_friend", "currency"};
}  // namespace

Interface::Interface() { name = "main_interface"; }

NodePtr Interface::add_button(const std::string& key, const std::string& layer, const std::string& image, double w,
                              double h, double bx, double by, Json target) {
  auto button = new_image({{"image", "images/interface/" + image}, {"width", w}, {"height", h}, {"x", bx}, {"y", by}},
                          layers.at(layer).get());
  button->name = key;
  target["callback_bounce"] = true;
  button->props["target"] = target;
  std::weak_ptr<Node> weak = button, self = weak_from_this();
  button->add_touch_listener([weak, self](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::ended) return true;
    auto b = weak.lock();
    auto hud = std::static_pointer_cast<Interface>(self.lock());
    if (b && hud && !hud->destroyed()) hud->button_handler(b->props["target"], b);
    return true;
  });
  items[key] = button;
  return button;
}

void Interface::create() {
  auto& screen = game::globals().rt->screen();
  for (const char* l : k_layers) add_layer(l)->name = l;
  for (const char* hidden : {"shop_bg", "shop", "home_menu", "visit_friend"}) show_layer(hidden, false);
  const double left = screen.screen_origin_x();
  const double top = screen.screen_origin_y();
  const double width = screen.actual_content_width();
  const double right = left + width;
  const double inset = std::max(game::globals().device.inset_left, game::globals().device.inset_right);
  const double margin = inset > 10 && width > 480 ? inset : 10;
  const double row_y = top + 25;
  const double arrows_y = top + screen.actual_content_height() - 25;

  add_button("button_next", "next_prev", "ui_arrow.png", 36, 36, right - 15 - margin, arrows_y, {{"name", "button_next"}});
  auto prev = add_button("button_prev", "next_prev", "ui_arrow.png", 36, 36, left + 15 + margin, arrows_y,
                         {{"name", "button_prev"}});
  prev->x_scale = -1;

  auto strip = new_image({{"image", "images/interface/ui_status_bg_main.png"}, {"width", width}, {"height", 55},
                          {"x", left + width / 2}, {"y", top + 27.5}},
                         layers.at("status").get());
  strip->name = "status_bg";
  strip->set_blend("multiply");
  items["status_bg"] = strip;

  add_button("button_close", "home_menu", "ui_button_home.png", 35, 35, left + 15 + margin, row_y,
             {{"name", "button_close"}});

  // The menu buttons: in the horizontal layout the top row from the right, 33 apart; in the
  // vertical one a column at the right edge, with the games button beside the level badge.
  struct Slot {
    const char *key, *image;
    Json target;
  };
  const std::vector<Slot> row = {{"button_shop", "ui_shop.png", {{"name", "button_buy"}, {"which", "furniture"}}},
                                 {"button_settings", "ui_r_settings.png", {{"name", "button_settings"}}},
                                 {"button_challenge", "ui_r_mail.png", {{"name", "button_challenge"}}},
                                 {"button_friend", "ui_r_friend.png", {{"name", "button_friend"}}},
                                 {"button_world", "ui_r_world.png", {{"name", "button_world"}}},
                                 {"button_games", "ui_r_games.png", {{"name", "button_games"}}}};
  const Json& settings_table = game::globals().zerilo_settings;
  const bool crosspromo = settings::flag(settings_table, "show_crosspromo_button");
  const bool vertical = utils::text_field(settings_table, "ui_direction") == "vertical";
  const bool narrow = crosspromo && width < 510;
  std::map<std::string, std::pair<double, double>> at;  // button key -> its place
  if (vertical) {
    double by = row_y + 36;
    for (const char* key : {"button_shop", "button_settings", "button_world", "button_crosspromo"}) {
      at[key] = {right - 15 - margin, by};
      by += 33;
    }
  } else {
    double bx = right - 90;
    for (const Slot& slot : row) {
      const std::string key = slot.key;
      if (key == "button_friend" && narrow) continue;  // the others take its slot
      at[key] = {bx, row_y};
      bx -= 33;
    }
    at["button_crosspromo"] = {bx - 11, row_y};  // 11 further left than the row's step
  }
  for (const Slot& slot : row) {
    const std::string key = slot.key;
    if (vertical && key == "button_games") continue;  // placed beside the level badge below
    auto it = at.find(key);
    if (it == at.end()) continue;
    const auto [bx, by] = it->second;
    add_button(key, key == "button_shop" && !vertical ? "shop_menu" : "other", slot.image, 30, 30, bx, by, slot.target);
    if (key == "button_world") {
      auto home = add_button("button_world_home", "other", "ui_button_home.png", 30, 30, bx, by,
                             {{"name", "status_button"}, {"scene_name", "home_kitchen"}});
      home->is_visible = false;
    }
  }
  const auto& cp_settings = settings_table;
  if (crosspromo && !(cp_settings.contains("show_crosspromo_icon") && cp_settings["show_crosspromo_icon"] == false)) {
    auto promo = lib_crosspromo_icon::new_crosspromo_button();
    promo->x = at["button_crosspromo"].first;
    promo->y = at["button_crosspromo"].second;
    layers.at("other")->insert(promo);
    items["button_crosspromo"] = promo;
  }

  auto roof = new_image({{"image", "images/interface/shop_menu/new_ui_store_bg.png"}, {"width", 704}, {"height", 54},
                         {"x", left + width / 2}, {"y", top + 27}},
                        layers.at("shop_bg").get());
  roof->name = "bg_roof";
  items["bg_roof"] = roof;
  place_widgets(*this);
  if (vertical) {
    // The games button stands 33 to the right of the level badge.
    const auto level = items.find("level");
    const double lx = level == items.end() ? left + margin + 15 : level->second->x;
    const double ly = level == items.end() ? row_y : level->second->y;
    add_button("button_games", "other", "ui_r_games.png", 30, 30, lx + 33, ly, {{"name", "button_games"}});
  }

  if (game::globals().rt && !vertical) {
    auto coins = new_overlay_rewarded_coins_button();
    coins->x = right - 35;
    coins->y = row_y + 115;
    layers.at("other")->insert(coins);
    items["rewarded_coins"] = coins;
  }
  enable(true);
  challenge_exclamation();
  check_world_button();
}

void Interface::challenge_exclamation() {
  auto button = items.find("button_challenge");
  if (button == items.end()) return;
  const Json& c = lib_daily_challenge::get_challenge();
  const bool open = c.contains("is_completed") && c["is_completed"] == false;
  if (!open) return destroy_item("challenge_exclamation");
  if (items.count("challenge_exclamation")) return;
  auto mark = new_image({{"image", "images/interface/ui_exclamation.png"}, {"width", 15}, {"height", 15},
                         {"x", button->second->x + 10}, {"y", button->second->y - 10}},
                        layers.at("other").get());
  mark->name = "challenge_exclamation";
  items["challenge_exclamation"] = mark;
}

void Interface::show_shop_menu(bool on) {
  shop_menu_open = on;
  auto shop = items.find("button_shop");
  if (shop != items.end()) shop->second->props["target"]["name"] = on ? "button_close" : "button_buy";
  if (!on) return destroy_item("shop_menu");
  if (!items.count("shop_menu")) {
    std::weak_ptr<Interface> self = std::static_pointer_cast<Interface>(shared_from_this());
    auto bar = new_shop_menu([self](const TapEvent& e) {
      if (auto hud = self.lock(); hud && !hud->destroyed()) hud->button_handler(e.target, e.object);
    });
    bar->y = shop != items.end() ? shop->second->y : game::globals().rt->screen().screen_origin_y() + 25;
    layers.at("shop_menu")->insert(0, bar);
    items["shop_menu"] = bar;
  }
  set_breadcrumbs({{"action", "remove"}, {"menu", "main_menu"}, {"button", "button_shop"}, {"refresh", true}});
}

void Interface::hide_shop_buttons() {
  shop_buttons_hidden = true;
  hide_store_buttons(*this);
}

void Interface::check_world_button() {
  auto home = items.find("button_world_home");
  if (home == items.end()) return;
  const bool land = fields().current_scene == "home_tolvyland";
  home->second->is_visible = land;
  if (auto world = items.find("button_world"); world != items.end()) world->second->is_visible = !land;
}

void Interface::destroy_edit_buttons(bool keep_mode) {
  std::vector<std::string> sticks;
  for (auto& [key, item] : items)
    if (item && (item->name == "button_edit" ||
                 (item->props.is_object() && utils::text_field(item->props.value("target", Json()), "name") == "button_edit")))
      sticks.push_back(key);
  for (const auto& key : sticks) destroy_item(key);
  destroy_item("price_button");
  price_params = Json();
  price_room_callback = nullptr;
  if (keep_mode) return;
  Fields& f = fields();
  f.edit_mode = false;
  auto& banner = game::globals().utils.check_show_banner;
  if (!f.will_show_exit_shop_interstitial && banner) banner("edit_mode", "off");
}

void Interface::show_price_button() {
  if (items.count("price_button")) return;
  auto close = items.find("button_close");
  const double bx = close == items.end() ? 60 : close->second->x + 16.5 + 17.5;
  const double by = close == items.end() ? 25 : close->second->y;
  std::weak_ptr<Interface> self = std::static_pointer_cast<Interface>(shared_from_this());
  auto row = new_price_button([self](const TapEvent& e) {
    if (auto hud = self.lock(); hud && !hud->destroyed()) hud->button_handler(e.target, e.object);
  });
  row->name = "price_button";
  row->x = bx;
  row->y = by;
  layers.at("shop")->insert(row);
  items["price_button"] = row;
}

// The update lands on the shown price button: the editor's, or the open edit stick's.
void Interface::update_price(const Json& params) {
  price_params = params;
  auto it = items.find("price_button");
  if (it == items.end()) return;
  auto row = std::dynamic_pointer_cast<PriceButton>(it->second);
  if (!row) return;
  row->update(params);
  // The row marks a variant above the level as a diamond unlock; the router reads that.
  if (row->params.is_object()) price_params = row->params;
}

std::optional<double> Interface::set_need(const std::string& need, double value, bool no_trans) {
  data["shown"][need] = value;
  auto it = items.find("status");
  auto menu = it == items.end() ? nullptr : std::dynamic_pointer_cast<StatusMenu>(it->second);
  if (!menu) return value;
  return menu->set({{"what", need}, {"value", value}, {"no_trans", no_trans}});
}

void Interface::set_currency(const std::string& key, double amount) {
  data["shown"][key] = amount;
  auto it = items.find(key);
  if (it == items.end()) return;
  if (auto bar = std::dynamic_pointer_cast<CurrencyDisplay>(it->second)) bar->set_value(amount);
}

// Without animation the level is adopted silently; animated updates only run the progress
// (the store's level change pays the reward, once).
void Interface::set_level_bar(std::optional<double> level, std::optional<double> progress, bool no_trans) {
  if (level && no_trans) data["shown"]["level"] = *level;
  if (progress) data["shown"]["progress"] = *progress;
  auto it = items.find("level");
  auto bar = it == items.end() ? nullptr : std::dynamic_pointer_cast<LevelBar>(it->second);
  if (!bar) return;
  if (no_trans) {
    if (level) bar->set_level(static_cast<int>(*level), true);
    bar->set_progress(progress, true);
  } else {
    bar->set_progress(progress);
  }
}

void Interface::fade_bg_music(double delay_ms) {
  auto& g = game::globals();
  if (!utils::is_true(g.session, "music") || !g.sounds || !sounds::audio()) return;
  const int channel = g.sounds->channels.bgMusic;
  if (channel <= 0 || !sounds::audio()->is_active(channel)) return;
  sounds::audio()->fade_to(channel, 0, 100);
  cancel_timer("fade_bg_music_timer");
  timers.set("fade_bg_music_timer", lib_object::timers().after(delay_ms, guard([channel](const engine::TimerEvent&) {
                                                                const Json& s = game::globals().session;
                                                                double v = 0.5;
                                                                if (s.contains("music_volume") && s["music_volume"].is_number())
                                                                  v = s["music_volume"].get<double>();
                                                                else if (s.contains("music_volume"))
                                                                  LOG.always("session music_volume is not a number; read as absent");
                                                                if (auto* a = sounds::audio()) a->fade_to(channel, v, 750);
                                                              })));
}

// ---- the free-coins video button ----

std::shared_ptr<RewardedCoinsButton> new_overlay_rewarded_coins_button() {
  auto b = std::make_shared<RewardedCoinsButton>();
  b->name = "rewarded_coins";
  b->create();
  return b;
}

void RewardedCoinsButton::create() {
  const std::string dir = "images/interface/videos/";
  auto shine = new_image({{"image", dir + "free_coins_shine.png"}, {"width", 58.5}, {"height", 58.5}, {"alpha", 0.5}}, this);
  shine->name = "back_shine";
  shine->set_blend("add");
  items["back_shine"] = shine;
  auto button = new_image({{"image", dir + "free_coins_button.png"}, {"width", 46}, {"height", 41}}, this);
  button->name = "button";
  items["button"] = button;
  const double at[5][2] = {{9, 7.5}, {-5, -5.5}, {2, -10.5}, {4.5, -6}, {-7, -10.5}};
  for (int i = 0; i < 5; ++i) {
    auto s = new_image({{"image", dir + "free_coins_blink.png"}, {"width", 9}, {"height", 10}, {"x", at[i][0]}, {"y", at[i][1]}, {"alpha", 0}},
                       this);
    s->name = "shine_coins_" + std::to_string(i + 1);
    s->set_blend("add");
    items[s->name] = s;
  }
  std::weak_ptr<Node> self = weak_from_this();
  add_touch_listener([self](const engine::TouchEvent& e) {
    auto b = std::static_pointer_cast<RewardedCoinsButton>(self.lock());
    if (!b) return false;
    if (e.phase == engine::TouchPhase::began) {
      b->set_focus(e.id);
    } else if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
      b->release_focus(e.id);
      if (is_within_bounds(b, {{"x", e.x}, {"y", e.y}})) b->press();
    }
    return true;
  });
  listener_ = game::globals().rt->bus().add("rewarded_video_event", guard([this](Json& e) { rewarded_video_event(e); }));
  auto previous = on_destroy;
  on_destroy = [this, previous] {
    if (previous) previous();
    game::globals().rt->bus().remove(listener_);
    listener_ = 0;
  };
  rewarded_video_event({{"action", "preload"}});
}

bool RewardedCoinsButton::may_show() const {
  auto* sm = game::globals().composer;
  auto* scene = sm ? dynamic_cast<GameScene*>(sm->current()) : nullptr;
  return !lib_stats::state().tutorial_mode && !(scene && scene->disable_ui_rv) && can_show_video("shop_video", true);
}

void RewardedCoinsButton::rewarded_video_event(const Json& e) {
  const std::string action = utils::text_field(e, "action");
  if (action != "preload" && action != "playback_ended") return;
  const bool may = may_show();
  if (may && !is_visible && !keep_hidden) {
    x_scale = y_scale = 0.1;
    cancel_transition("pop_in");
    engine::tween::Params p(400, "outBounce");
    p.on_complete = guard([this] { animate(true); });
    transitions.set("pop_in", lib_object::tweens().to(shared_from_this(), {{"xScale", 1}, {"yScale", 1}}, p));
  } else if (!may) {
    animate(false);
  }
  is_visible = keep_hidden ? false : may;
}

void RewardedCoinsButton::animate(bool on) {
  cancel_transition("shine");
  cancel_timer("sparkle");
  animating_ = on;
  if (!on) return;
  items["back_shine"]->alpha = 0.5;
  shine(true);
  sparkle(500);
}

// The shine breathes for ever: to 0.9 and alpha 0.2, and back, 2500 ms each way.
void RewardedCoinsButton::shine(bool out) {
  engine::tween::Params p(2500);
  p.on_complete = guard([this, out] { shine(!out); });
  const double scale = out ? 0.9 : 1, alpha = out ? 0.2 : 0.5;
  transitions.set("shine", lib_object::tweens().to(items["back_shine"], {{"xScale", scale}, {"yScale", scale}, {"alpha", alpha}}, p));
}

// One sparkle (never the last one again), then the next after 600 to 1000 ms.
void RewardedCoinsButton::sparkle(double delay) {
  timers.set("sparkle", lib_object::timers().after(delay, guard([this](const engine::TimerEvent&) {
    last_shine_id = static_cast<int>(utils::different_random(5, last_shine_id));
    auto s = items["shine_coins_" + std::to_string(last_shine_id)];
    s->x_scale = s->y_scale = 0.5;
    engine::tween::Params grow(500);
    std::weak_ptr<Node> ws = s;
    grow.on_complete = [ws] {
      if (auto sp = ws.lock()) lib_object::tweens().to(sp, {{"alpha", 0}, {"xScale", 0.8}, {"yScale", 0.8}}, engine::tween::Params(1000));
    };
    lib_object::tweens().to(s, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, grow);
    sparkle(100.0 * double(game::globals().rt->random()(6, 10)));
  })));
}

void RewardedCoinsButton::press() {
  bounce_button(items["button"]);
  auto hud = main_interface();
  if (!hud) return;
  std::weak_ptr<Node> self = weak_from_this();
  const double amount = constants::num("iap_shop_video_reward", 25);
  hud->show_watch_video_dialog(
      "true",
      [self](const std::string& state, bool refresh) {
        if (auto b = std::static_pointer_cast<RewardedCoinsButton>(self.lock())) b->popup_dialog_callback(state, refresh);
      },
      amount, "shop_video", "coins");
  if (!can_show_video("shop_video", true)) hud->show_watch_video_dialog("set_error");
}

void RewardedCoinsButton::popup_dialog_callback(const std::string& state, bool refresh) {
  if (state == "give_reward") {
    const double amount = constants::num("iap_shop_video_reward", 25);
    {
      lib_stats::Change change;
      lib_stats::inc_stats_data("coins", amount, true);
    }
    utils::logEvent("rewarded_video", {{"rewarded_video_reward", "coins_button_" + utils::number_text(amount)}});
    auto& session = game::globals().session;
    const double shown = session.contains("shown_videos") && session["shown_videos"].is_number() ? session["shown_videos"].get<double>() : 0;
    session["shown_videos"] = shown + 1;
    utils::saveSession();
  }
  if (refresh) rewarded_video_event({{"action", "preload"}});
}

bool Interface::is_shown(const std::string& layer) const {
  auto it = layers.find(layer);
  return it != layers.end() && it->second->is_visible;
}

void Interface::show_layer(const std::string& layer, bool on) {
  if (auto it = layers.find(layer); it != layers.end()) it->second->is_visible = on;
}

void Interface::enable(bool on, bool keep_touch) {
  enabled = on;
  for (auto& [key, item] : items) {
    if (!item || key == "block_touch_rect") continue;
    if (item->props.is_object() && item->props.contains("target")) item->props["enabled"] = on;
  }
  enable_widgets(*this, on);
  if (lib_stats::state().friend_mode) enable_counters(false);
  if (!keep_touch || on) block_touch(on);
}

void Interface::block_touch(bool on) {
  if (on) return destroy_item("block_touch_rect");
  if (items.count("block_touch_rect")) return;
  auto& screen = game::globals().rt->screen();
  auto rect = std::make_shared<engine::display::Rect>(screen.actual_content_width(), screen.actual_content_height());
  rect->name = "block_touch_rect";
  rect->anchor_x = rect->anchor_y = 0;
  rect->x = screen.screen_origin_x();
  rect->y = screen.screen_origin_y();
  rect->is_visible = false;
  rect->is_hit_testable = true;
  rect->add_touch_listener([](const engine::TouchEvent&) { return true; });
  insert(rect);
  items["block_touch_rect"] = rect;
}

void Interface::show_layers(std::initializer_list<const char*> names, bool on) {
  for (const char* n : names) show_layer(n, on);
}

bool Interface::button_handler(const Json& target, const NodePtr& button) {
  if (!enabled) return false;
  if (timers.get("popup_delay") && lib_object::timers().exists(timers.get("popup_delay"))) return true;
  if (wait_for_popup) return true;
  enable(false);
  const std::string what = utils::text_field(target, "name");
  if (what == "status_button" || what == "button_next" || what == "button_prev") {
    game::globals().rt->bus().post("stop_character_runtime");
    game::globals().utils.showRateDialog = true;
    if (utils::rateDialog()) game::globals().notifications_init_blocked = true;
  }
  cancel_timer("ad_timer");
  std::weak_ptr<Node> self = weak_from_this();
  std::weak_ptr<Node> pressed = button;
  auto run = [self, target] {
    if (auto hud = std::static_pointer_cast<Interface>(self.lock())) hud->_button_handler(target);
  };
  timers.set("ad_timer", lib_object::timers().after(0, guard([pressed, target, run](const engine::TimerEvent&) {
                                                      auto b = pressed.lock();
                                                      if (!b || utils::is_true(target, "no_bounce")) return run();
                                                      if (utils::is_true(target, "callback_bounce"))
                                                        return bounce_button(b, run);
                                                      bounce_button(b);
                                                      run();
                                                    })));
  return true;
}

bool Interface::change_scene(const std::string& scene, const std::string& effect, double time) {
  auto* sm = game::globals().composer;
  engine::scene::GotoOptions o;
  o.effect = effect;
  o.time = time;
  // A scene the manager refuses (not there yet, or already shown) changes nothing; the
  // router then enables the HUD again instead of leaving it blocked.
  if (sm && sm->has_scene(scene) && sm->goto_scene(scene, o)) return true;
  LOG.always("scene " + scene + " cannot be opened");
  return false;
}

bool Interface::_button_handler(const Json& target) {
  auto& g = game::globals();
  Fields& f = fields();
  const std::string what = utils::text_field(target, "name");
  g.rt->bus().post("interface_touch", {{"step", "after_animation"}, {"button", what}});

  const auto& ring = scenes_num_def();
  const int count = static_cast<int>(scenes_def().size());
  const int land = ring.count("home_tolvyland") ? ring.at("home_tolvyland") : 0;
  const bool visiting = lib_stats::state().friend_mode;
  auto at = ring.find(f.current_scene);
  int from = at == ring.end() ? 0 : at->second;
  int to = from;
  if (!ring.count(current_name())) from = 0;

  bool changed = false;
  if (what == "button_close") {
    changed = close(target, to);
  } else if (what == "button_next" || what == "button_prev") {
    const int step = what == "button_next" ? 1 : -1;
    to = from + step;
    if (step > 0) {
      if (visiting && land && to == land) ++to;
      if (to > count) to = 1;
    } else {
      if (to < 1) to = count;
      if (visiting && land && to == land) --to;
    }
    f.keep_edit_mode = f.edit_mode;
    f.scene_direction = step;
    changed = change_scene(scenes_def()[to - 1], "fade", 250);
  } else if (what == "status_button") {
    lib_stats::state().data["stats"].erase("tolvyland_position");
    const std::string scene = utils::text_field(target, "scene_name");
    auto it = ring.find(scene);
    to = it == ring.end() ? 0 : it->second;
    if (to != from) {
      f.scene_direction = from < to ? 1 : -1;
      changed = change_scene(scene, "fade", 250);
    }
  } else if (what == "button_friend") {
    changed = start_friend_visit(target, to);
  } else if (what == "button_shop_menu") {
    if (shop_menu_open) {
      end_shop_menu();
    } else {
      show_layers({"other", "status", "next_prev"}, false);
      show_layers({"shop", "home_menu"}, true);
      show_shop_menu(true);
    }
  } else if (what == "button_buy") {
    open_shop(target);
  } else if (what == "buy_item_button" || what == "use_switch_button") {
    buy_item(target);
  } else if (what == "button_settings") {
    show_settings(true);
  } else if (what == "button_challenge") {
    show_daily_challenge_popup();
  } else if (what == "button_crosspromo" || what == "button_games") {
    if (!visiting) {
      std::string scene = utils::text_field(target, "game_name");
      if (scene.empty()) scene = what == "button_games" ? "minigame_choose_menu" : "minigame_crosspromo_menu";
      changed = change_scene(scene, "fade", 250);
      if (changed) show_layers({"status", "next_prev", "other", "shop", "shop_menu"}, false);
      if (what == "button_games")
        set_breadcrumbs({{"action", "remove"}, {"menu", "main_menu"}, {"button", "button_games"}, {"refresh", true}});
    }
  } else if (what == "button_world") {
    to = land;
    if (land && to != from) {
      g.utils.showRateDialog = true;
      if (utils::rateDialog()) g.notifications_init_blocked = true;
      f.scene_direction = from > 2 ? 1 : -1;
      const bool now = utils::is_true(target, "no_transition");
      changed = change_scene("home_tolvyland", now ? "" : "fade", now ? 0 : 250);
    }
  } else if (what == "button_xmas_tree") {
    if (!visiting && change_scene("christmas_tree", "zoomInOut", 300)) set_menu("christmas_tree");
  } else {
    LOG("button " + what + ": nothing to do");
  }

  if (changed) {
    f.current_scene = to >= 1 && to <= count ? scenes_def()[to - 1] : std::string();
    if (f.shop_mode && !f.edit_mode) end_shop_mode();
    if (f.edit_mode) destroy_edit_buttons();
    hide_shop_buttons();
    check_world_button();
    // The next room's new_interface enables the HUD again.
  } else {
    enable(true);
    if (overlay_name() == "shop_inapps") enable_counters(false);
  }
  g.rt->bus().post("update_character", {{"reset_eyes", true}, {"id", constants::text("default_character_event_id", lib_stats::kMainCharacter)}});
  return true;
}

bool Interface::close(const Json& target, int& to) {
  Fields& f = fields();
  const bool visiting = lib_stats::state().friend_mode;
  if (!visiting) show_layer("home_menu", false);
  const std::string overlay = overlay_name();
  if (overlay == "wheel_of_fortune" || overlay == "baking_scene") {
    close_overlay();
    if (overlay == "wheel_of_fortune") check_show_next_level();
    return false;
  }
  if (overlay == "scene_settings") {
    show_settings(false);
    check_show_next_level();
    return false;
  }
  if (overlay == "scene_achievements") {
    show_achievements(false);
    return false;
  }
  if (f.shop_mode) {
    f.will_show_exit_shop_interstitial = !f.edit_mode;
    end_shop_menu();
    end_edit_mode();
    end_shop_mode();
    end_minigame_shop();
    set_menu(current_name());
    if (f.will_show_exit_shop_interstitial) {
      auto& ads = game::globals().lib_ads;
      if (ads && ads->show_exit_shop_ad) ads->show_exit_shop_ad();
      f.will_show_exit_shop_interstitial = false;
    }
    return false;
  }
  if (visiting) return leave_friend_visit(target, to);
  const std::string here = current_name();
  std::string back;
  if (here == "christmas_tree") back = "home_livingroom";
  else if (here == "spa_reception") back = "home_tolvyland";
  else if (auto* scene = current_room_scene()) {
    const Json& r = scene->return_scene_data;
    back = r.is_string() ? r.get<std::string>() : utils::text_field(r, "name");
  }
  if (back.empty()) return false;
  auto it = scenes_num_def().find(back);
  to = it == scenes_num_def().end() ? 0 : it->second;
  return change_scene(back, "crossFade", 250);
}

void Interface::open_shop(Json target) {
  Fields& f = fields();
  std::string which = utils::text_field(target, "which");
  static const std::map<std::string, std::string> shops = {{"coins", "shop_inapps"},   {"diamonds", "shop_inapps"},
                                                           {"food", "shop_food"},      {"clothes", "shop_wardrobe"},
                                                           {"meds", "shop_potions"}};
  // The editor only in a furniture room; any other kind that is no shop means the coins shop there.
  if (!shops.count(which) && !is_furniture_room(f.current_scene)) which = "coins";
  if (auto& stage = game::globals().stage)
    if (auto* st = dynamic_cast<engine::display::Stage*>(stage.get()))
      for (int id = 0; id < 10; ++id) st->release_focus(id);
  show_buy_more_dialog(false);
  f.shop_mode = true;
  show_shop_menu(true);
  show_layers({"status", "next_prev", "other", "visit_friend"}, false);
  show_layers({"shop", "home_menu"}, true);
  if (auto* scene = room_scene(f.current_scene)) scene->add_scene_char(false);
  if (!is_shown("shop_bg")) {
    show_layer("shop_bg", true);
    cancel_transition("show_roof");
    auto roof = layers.at("shop_bg");
    roof->y = -80;
    transitions.set("show_roof", lib_object::tweens().to(roof, {{"y", 0}}, engine::tween::Params(200, "outQuad")));
  }
  end_edit_mode();
  close_overlay();
  if (auto it = shops.find(which); it != shops.end()) {
    open_overlay(it->second, "fromTop", 200);
  } else if (!f.edit_mode) {
    f.edit_mode = true;
    if (auto& banner = game::globals().utils.check_show_banner) banner("edit_mode", "on");
    hide_shop_buttons();
    if (auto* scene = current_room_scene()) scene->edit(true);
    show_layer("next_prev", true);
  }
  if (auto* scene = room_scene(f.current_scene)) scene->on_start_shop_mode();
}

void Interface::end_shop_mode() {
  Fields& f = fields();
  if (!f.shop_mode) return;
  close_overlay();
  show_layers({"shop_bg", "shop"}, false);
  show_layers({"status", "next_prev", "other"}, true);
  if (auto* scene = room_scene(f.current_scene)) {
    const Json* sleeping = lib_stats::get_game_data("char_sleeping", true);
    const Json* outside = lib_stats::get_game_data("char_sleeping_outside", true);
    bool show = true;
    if (sleeping && *sleeping == 1) show = current_name() == (outside && *outside == 1 ? "home_tolvyland" : "home_bedroom");
    scene->add_scene_char(show, true);
    scene->on_end_shop_mode();
  }
  f.shop_mode = false;
  check_show_next_level();
  check_show_daily_reward();
  if (auto& banner = game::globals().utils.check_show_banner; banner && !f.will_show_exit_shop_interstitial)
    banner("shop_mode", "off");
}

void Interface::end_edit_mode() {
  Fields& f = fields();
  if (!f.edit_mode) return;
  if (auto room = price_room_callback) room(false);
  destroy_edit_buttons();
  if (auto* scene = current_room_scene()) scene->edit(false);
}

void Interface::end_shop_menu() {
  show_shop_menu(false);
  if (!fields().shop_mode) {
    show_layers({"other", "status", "next_prev"}, true);
    show_layer("shop", false);
  } else {
    show_layer("shop", true);
  }
}

void Interface::end_minigame_shop() {
  const std::string here = current_name();
  if (here == "minigame_choose_menu" || here == "minigame_crosspromo_menu" || minigame_mode)
    show_layers({"other", "status", "next_prev", "shop", "shop_menu", "shop_bg"}, false);
  if (minigame_mode) {
    isVisible = false;
    minigame_mode = false;
    // A shop closed over a mini-game's continue offer brings the offer and its clock back.
    if (minigame_lib_ui::has_resume_clock()) minigame_lib_ui::resume_clock(true);
  }
}

void Interface::set_menu(const std::string& kind) {
  const bool reduced = kind == "spa" || kind == "hospital" || kind == "home_disco";
  if (kind != "christmas_tree" && kind != "house" && !reduced) return;
  const bool main_rows = kind == "house";
  show_layers({"next_prev", "other", "status", "shop_menu"}, main_rows);
  show_layers({"shop", "visit_friend"}, false);
  show_layer("home_menu", reduced);
  show_layer("currency", true);
}

void Interface::enable_counters(bool on) {
  for (const char* key : {"coins_display", "diamonds_display"})
    if (auto it = items.find(key); it != items.end()) {
      it->second->props["enabled"] = on;
      if (auto bar = std::dynamic_pointer_cast<CurrencyDisplay>(it->second)) bar->enable(on);
    }
}

void Interface::show_settings(bool on) {
  if (on) {
    // A refused overlay (open_overlay logs it) leaves the HUD as it was.
    if (open_overlay("scene_settings", "", 0))
      show_layers({"other", "status", "next_prev", "shop_menu", "currency", "home_menu"}, false);
    return;
  }
  if (overlay_name() == "scene_settings") close_overlay();
  show_layer("home_menu", false);
  show_layers({"other", "status", "next_prev", "shop_menu", "currency"}, true);
}

void Interface::show_achievements(bool on) {
  if (on) {
    if (open_overlay("scene_achievements", "", 0)) isVisible = false;
    return;
  }
  if (overlay_name() == "scene_achievements") close_overlay();
  isVisible = true;
}

// The editor's price button: use an owned variant, buy one in coins, or buy one in diamonds;
// only a variant above the player's own level goes to the unlock dialog.
void Interface::buy_item(const Json& target) {
  if (!price_params.is_object()) return;
  Json& p = price_params;
  const Json row = p.value("data", Json());
  const double locked = row.is_object() && row.contains("locked") && row["locked"].is_number() ? row["locked"].get<double>() : 0;
  const double price = row.is_object() && row.contains("price") && row["price"].is_number() ? row["price"].get<double>() : 0;
  std::string currency = row.is_object() ? utils::text_field(row, "currency") : "";
  if (currency.empty()) currency = "coins";
  const std::string save_name = utils::text_field(p, "save_name");
  const Json id = p.value("id", Json());
  bool owned = locked == 0 || price == 0 || lib_stats::is_item_owned("furniture", save_name, id);
  std::weak_ptr<Node> self = weak_from_this();
  auto use = [self](bool is_owned) {
    auto hud = std::static_pointer_cast<Interface>(self.lock());
    if (!hud || !hud->price_params.is_object()) return;
    if (is_owned) {
      hud->price_params["curr_id"] = hud->price_params.value("id", Json());
      hud->price_params["is_marked"] = false;
      hud->update_price(hud->price_params);
    }
    if (auto room = hud->price_room_callback) room(is_owned);
  };
  if (!owned) {
    const double level = lib_stats::stat("level", true);
    if (locked > level) {
      sounds::play_sound("button_sound");
      LockedParams lp;
      lp.locked_def = row;
      lp.locked_item = target;
      lp.callback = [self, save_name, id](const Json&) {
        auto hud = std::static_pointer_cast<Interface>(self.lock());
        if (!hud) return;
        lib_stats::save_owned_item("furniture", save_name, id);
        sounds::play_sound("shop_coins");
        if (hud->price_params.is_object()) {
          hud->price_params["curr_id"] = id;
          hud->price_params["is_marked"] = false;
          hud->update_price(hud->price_params);
        }
        if (auto room = hud->price_room_callback) room(true);
      };
      show_locked_dialog(true, std::move(lp));
      return;
    }
    const std::string stat = currency == "diamonds" ? "diamonds" : "coins";
    if (lib_stats::stat(stat, true) < price) {
      sounds::play_sound("button_sound");
      show_buy_more_dialog(true, stat);
      return;
    }
    const std::string item_name =
        lib_stats::get_item_name(utils::text_field(row, "name_array"), row.value("name_index", Json()));
    lib_stats::Change change;
    lib_stats::inc_stats_data(stat, -price, true, false, item_name);
    lib_stats::currency_to_xp(price, stat);
    lib_stats::save_owned_item("furniture", save_name, id);
    if (!change.commit()) return;
    sounds::play_sound("shop_coins");
    utils::logEvent("shopping", {{"shopping_location", "house"}, {"shopping_item", item_name}});
    owned = true;
  }
  use(owned);
}

// ---- the tiredness gate ----

void Interface::check_can_play_minigame(std::function<void()> go, bool force, const std::string& mode,
                                        std::shared_ptr<lib_object::LibObject> owner) {
  home_lib_interface::check_can_play_minigame(std::move(go), force, mode, std::move(owner));
}

namespace {
void log_potion(const std::string& potion) {
  utils::logEvent("use_potion", {{"potion_name", potion}});
  utils::logEvent("use_potion_dialog", {{"potion_name", potion}});
}

// Applies the potion to the player's own pet, then lets the tiring thing start.
void apply_potion(bool heal, const std::function<void()>& go) {
  const auto* potion = items_def_food::get(heal ? 3 : 1);
  if (heal) {
    Json effects = Json::array();
    if (potion)
      for (const auto& e : potion->effects) effects.push_back({{"name", e.name}, {"value", e.value}});
    game::globals().rt->bus().post("stats_update", {{"action", "eat_potion_good"}, {"effects", effects}});
    log_potion(potion ? potion->name : "potion_heal");
  } else {
    lib_stats::set_game_data("char_sleeping", 0, true);
    lib_stats::wake_up_character();
    lib_stats::inc_stats_data("sleep", 100, true);
  }
  if (go) go();
}
}  // namespace

void check_can_play_minigame(std::function<void()> go, bool force, const std::string& mode,
                             std::shared_ptr<lib_object::LibObject> owner) {
  const bool heal = mode == "skip_heal";
  bool pressing = false;
  if (heal) {
    pressing = !lib_stats::health_priority(true).is_null();
  } else {
    auto sleep = lib_stats::sleep_priority();
    pressing = sleep && *sleep;
  }
  auto hud = main_interface();
  if (!pressing || force || !hud) {
    if (go) go();
    return;
  }
  const auto* potion = items_def_food::get(heal ? 3 : 1);
  Json item = potion ? potion->raw : Json::object();
  item["potion_id"] = heal ? 3 : 1;
  std::weak_ptr<lib_object::LibObject> weak_owner = owner;
  const bool had_owner = static_cast<bool>(owner);
  auto choose = [go, heal, item, weak_owner, had_owner](const Json& target) {
    auto hud = main_interface();
    if (!hud) return;
    hud->show_too_tired_dialog(false);
    const std::string currency = utils::text_field(target, "currency");
    if (currency == "video") {
      std::string video = utils::text_field(target, "video_name");
      if (video.empty()) video = constants::text(heal ? "rv_name_heal" : "rv_name_sleep", heal ? "heal_potion_video" : "sleep_potion_video");
      auto owner = weak_owner.lock();
      if (had_owner && !owner) return;  // its owner is gone: nothing to start any more
      offer_rewarded_video(
          video,
          [go, heal] {
            if (heal) utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Heal potion"}});
            else utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Sleep potion"}, {"sleep_potion_location", "Dialog"}});
            apply_potion(heal, go);
          },
          owner);
      return;
    }
    if (currency.rfind("potion", 0) == 0) {
      // One of the player's own potions (stored at once; a potion that cannot be taken
      // out of the store is not used).
      lib_stats::Change change;
      lib_stats::inc_food_qty(item.value("potion_id", heal ? 3 : 1), -1);
      if (!change.commit()) return;
      apply_potion(heal, go);
      return;
    }
    const std::string stat = currency == "diamonds" ? "diamonds" : "coins";
    const double price = item.contains("price") && item["price"].is_number() ? item["price"].get<double>() : 0;
    if (lib_stats::stat(stat, true) >= price) {
      lib_stats::Change change;
      lib_stats::inc_stats_data(stat, -price, true, false, utils::text_field(item, "name"));
      if (!change.commit()) return;
      sounds::play_sound("shop_coins");
      apply_potion(heal, go);
    } else {
      sounds::play_sound("button_sound");
      hud->show_buy_more_dialog(true, stat);
    }
  };
  hud->show_too_tired_dialog(true, item, choose, mode.empty() ? std::string() : mode);
}

// ---- helpers ----

NodePtr new_image(const Json& definition, engine::display::Group* parent) {
  return lib_object::add_image(definition, parent).object;
}

void set_image_mask(const NodePtr& object, const std::string& path, std::optional<double> mask_x) {
  if (!object) return;
  object->set_mask("");
  const bool hd = game::globals().suffix == "-hd";
  object->set_mask(path + (hd ? "-hd.png" : ".png"));
  const double scale = hd ? 0.5 : 1;
  if (object->mask) {
    object->mask->x_scale = object->mask->y_scale = scale;
    if (mask_x) object->mask->x = *mask_x;
  }
  object->props["original_scale"] = scale;
}

std::string group_digits(const std::string& digits) {
  std::string sign, body = digits;
  if (!body.empty() && body[0] == '-') {
    sign = "-";
    body.erase(0, 1);
  }
  std::string out;
  const std::size_t n = body.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ' ';
    out += body[i];
  }
  return sign + out;
}

void fit_width(const NodePtr& object, double max_width) {
  if (!object) return;
  const double w = object->width() * std::abs(object->x_scale);
  if (w > max_width && w > 0) object->x_scale = object->y_scale = max_width / object->width();
}

void fit_size(const NodePtr& object, double max_width, std::optional<double> max_height) {
  if (!object) return;
  double s = 1;
  if (object->width() > 0) s = std::min(s, max_width / object->width());
  if (max_height && object->height() > 0) s = std::min(s, *max_height / object->height());
  if (s != 1) object->x_scale = object->y_scale = s;
}

bool is_within_bounds(const NodePtr& object, const Json& event) {
  if (!object || !event.is_object()) return true;
  const Json* x = event.contains("x") ? &event["x"] : nullptr;
  const Json* y = event.contains("y") ? &event["y"] : nullptr;
  if (!x || !y || !x->is_number() || !y->is_number()) return true;
  const auto b = object->content_bounds();
  if (b.x_max < b.x_min || b.y_max < b.y_min) return true;
  const double ex = x->get<double>(), ey = y->get<double>();
  return ex >= b.x_min && ex <= b.x_max && ey >= b.y_min && ey <= b.y_max;
}

void bounce_button(const NodePtr& object, std::function<void()> callback) {
  if (!object) return;
  sounds::play_sound("button_sound");
  ui_effects::BounceParams p;
  p.name = "transition";
  p.scales = {0.9, 1.1, 1};
  p.times = {80, 70, 60};
  p.flipped = object->x_scale < 0 ? -1 : 1;
  p.callback = std::move(callback);
  ui_effects::bounce(object, p);
}

}  // namespace game::home_lib_interface
