#include "game/interface/home_lib_interface.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "engine/display/stage.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

struct State {
  Fields fields;
  std::shared_ptr<Interface> hud;
  std::uint64_t app_listener = 0, update_listener = 0;
  std::optional<std::vector<std::string>> scenes_def;
  std::map<std::string, int> scenes_num_def;
  engine::display::GroupPtr popups_layer;
};
State& state() { return game::globals().module<State>(); }

void debug(const std::string& message) { utils::debug_print("HOME_LIB_INTERFACE", message, true); }

void build_ring(State& s) {
  if (s.scenes_def) return;
  s.scenes_def = std::vector<std::string>{"home_bathroom", "home_kitchen", "home_livingroom", "home_bedroom"};
  if (constants::flag("tolvyland_enabled", true)) s.scenes_def->push_back("home_tolvyland");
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
void reset_scenes_def() { state().scenes_def.reset(); }

// ---- entry points ----

std::shared_ptr<Interface> new_interface(const Json& params) {
  State& s = state();
  const std::string scene = utils::text_field(params, "current_scene");
  if (!s.hud) {
    s.fields.current_scene = scene;
    s.hud = std::make_shared<Interface>();
    s.hud->create();
    place_on_stage(s.hud);
    lib_stats::fix_offline_stats();
    game::globals().utils.show_rate_dialog = [](std::function<void(int)> handler) {
      if (state().hud) state().hud->show_rate_dialog(true, std::move(handler));
    };
    auto& rt = *game::globals().rt;
    rt.remove_app_listener(s.app_listener);
    rt.bus().remove(s.update_listener);
    // The store follows suspend and resume itself; the HUD refreshes after a resume.
    s.app_listener = rt.on_app_event([](engine::AppEvent e) {
      if (e == engine::AppEvent::resume && state().hud) state().hud->refreshes++;
    });
    s.update_listener = rt.bus().add("update_interface", [](nlohmann::json&) {
      if (state().hud) state().hud->refreshes++;
    });
    if (lib_stats::state().tutorial_mode) s.hud->isVisible = false;
  } else {
    s.fields.current_scene = scene;
    s.hud->enable(true);
    s.hud->isVisible = true;
    if (s.fields.keep_edit_mode) s.hud->_button_handler({{"name", "button_buy"}, {"which", "furniture"}});
    s.fields.keep_edit_mode = false;
  }
  s.hud->check_visit_friend_mode();
  return s.hud;
}

void destroy_interface() {
  State& s = state();
  if (!s.hud) return;
  lib_stats::start_updating(false);
  auto& rt = *game::globals().rt;
  rt.remove_app_listener(s.app_listener);
  rt.bus().remove(s.update_listener);
  s.app_listener = s.update_listener = 0;
  game::globals().utils.show_rate_dialog = nullptr;
  auto hud = std::move(s.hud);
  s.hud.reset();
  hud->destroy();
  hud->remove_self();
  if (s.popups_layer) s.popups_layer->remove_self();
  s.popups_layer.reset();
}

bool onBackButtonPressed(bool leave_to_scene) {
  auto& hud = state().hud;
  if (!hud) return false;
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

  // The top row, from the right, 33 apart.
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
  const bool crosspromo = settings::flag(game::globals().zerilo_settings, "show_crosspromo_button");
  const bool narrow = crosspromo && width < 510;
  double bx = right - 90;
  for (const Slot& slot : row) {
    const std::string key = slot.key;
    if (key == "button_friend" && narrow) continue;
    add_button(key, key == "button_shop" ? "shop_menu" : "other", slot.image, 30, 30, bx, row_y, slot.target);
    if (key == "button_world") {
      auto home = add_button("button_world_home", "other", "ui_button_home.png", 30, 30, bx, row_y,
                             {{"name", "status_button"}, {"scene_name", "home_kitchen"}});
      home->is_visible = false;
    }
    bx -= 33;
  }

  auto roof = new_image({{"image", "images/interface/shop_menu/new_ui_store_bg.png"}, {"width", 704}, {"height", 54},
                         {"x", left + width / 2}, {"y", top + 27}},
                        layers.at("shop_bg").get());
  roof->name = "bg_roof";
  items["bg_roof"] = roof;
  enable(true);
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
      shop_menu_open = true;
    }
  } else if (what == "button_buy") {
    open_shop(target);
  } else if (what == "button_settings") {
    show_layers({"other", "status", "next_prev", "shop_menu", "currency", "home_menu"}, false);
    open_overlay("scene_settings", "", 0);
  } else if (what == "button_crosspromo" || what == "button_games") {
    if (!visiting) {
      std::string scene = utils::text_field(target, "game_name");
      if (scene.empty()) scene = what == "button_games" ? "minigame_choose_menu" : "minigame_crosspromo_menu";
      changed = change_scene(scene, "fade", 250);
      if (changed) show_layers({"status", "next_prev", "other", "shop", "shop_menu"}, false);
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
    if (f.edit_mode) f.edit_mode = false;
    hide_shop_buttons();
    // The next room's new_interface enables the HUD again.
  } else {
    enable(true);
  }
  g.rt->bus().post("update_character", {{"reset_eyes", true}, {"id", constants::text("default_character_event_id", lib_stats::kMainCharacter)}});
  return true;
}

bool Interface::close(const Json& target, int& to) {
  Fields& f = fields();
  const bool visiting = lib_stats::state().friend_mode;
  if (!visiting) show_layer("home_menu", false);
  const std::string overlay = overlay_name();
  if (overlay == "wheel_of_fortune" || overlay == "scene_achievements" || overlay == "baking_scene") {
    close_overlay();
    return false;
  }
  if (overlay == "scene_settings") {
    close_overlay();
    show_layers({"other", "status", "next_prev", "shop_menu", "currency"}, true);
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
  if ((which.empty() || which == "furniture") && !is_furniture_room(f.current_scene)) which = "coins";
  f.shop_mode = true;
  shop_menu_open = true;
  show_layers({"status", "next_prev", "other", "visit_friend"}, false);
  show_layers({"shop", "home_menu"}, true);
  if (auto* scene = room_scene(f.current_scene)) scene->add_scene_char(false);
  show_layer("shop_bg", true);
  end_edit_mode();
  close_overlay();
  static const std::map<std::string, std::string> shops = {{"coins", "shop_inapps"},   {"diamonds", "shop_inapps"},
                                                           {"food", "shop_food"},      {"clothes", "shop_wardrobe"},
                                                           {"meds", "shop_potions"}};
  if (auto it = shops.find(which); it != shops.end()) {
    open_overlay(it->second, "fromTop", 200);
  } else if (!f.edit_mode) {
    f.edit_mode = true;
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
}

void Interface::end_edit_mode() {
  Fields& f = fields();
  if (!f.edit_mode) return;
  f.edit_mode = false;
  if (auto* scene = current_room_scene()) scene->edit(false);
}

void Interface::end_shop_menu() {
  shop_menu_open = false;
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
