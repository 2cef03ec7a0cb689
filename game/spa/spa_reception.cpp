/*
 * Builds and runs the spa's entrance hall: a scrolling room laid out from one JSON table, with a
 * pet in a robe, a row of doors and props that lead on to other scenes. Creation lays out the room
 * first, then adds the pet, then places pet and camera according to the scene the player came
 * from. Props and doors reach back into the scene through callbacks holding weak pointers, and
 * their taps end in one departure path. That path is guarded by the `leaving` flag and by a
 * "touch_disable" item in the room, which locks the hall until the scene changes or the change is
 * refused.
 */
#include "game/spa/spa_reception.hpp"

#include "game/spa/spa_mandala.hpp"

#include "game/spa/spa_nose.hpp"
#include "game/spa/spa_pool.hpp"
#include "game/spa/spa_sauna.hpp"
#include "game/spa/spa_smoothie.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/painting.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::spa {

namespace inv = home_lib_inventory;
using engine::TouchPhase;

namespace {
double cw() { return rt().screen().content_width(); }
double ch() { return rt().screen().content_height(); }
const Json& heights() { return reception_data()["heights"]; }
// The fallback passed at each call keeps the hall laid out when the table lacks that key, so the
// numbers in the calls below act as default positions and sizes.
double h(const char* key, double fallback) { return utils::number_field(heights(), key, fallback); }
double prop_x(const std::string& item, double fallback) {
  // The first row with a matching item wins. The fallback serves both an item with no row and a
  // row with no x.
  for (const Json& p : reception_data().value("props", Json::array()))
    if (utils::text_field(p, "item") == item) return utils::number_field(p, "x", fallback);
  return fallback;
}
// An item with no row, or a row that names no layer, goes to "back".
std::string prop_layer(const std::string& item) {
  for (const Json& p : reception_data().value("props", Json::array()))
    if (utils::text_field(p, "item") == item) return utils::text_field(p, "layer", "back");
  return "back";
}
}  // namespace

const Json& reception_data() {
  struct Data {
    bool ready = false;
    Json table;
  };
  // The table is read once and kept in the globals' module store, so the returned reference can be
  // held by callers such as heights().
  auto& d = globals().module<Data>();
  if (!d.ready) {
    d.table = data_table("data/spa/reception.json", "SPA_RECEPTION");
    if (!d.table.is_object()) d.table = Json::object();
    // A section that is absent or of the wrong type becomes an empty object or array. Callers
    // index these sections through a const reference, which cannot create a missing key, so a new
    // section that is read that way belongs in one of these two lists.
    for (const char* k : {"room", "heights", "go_to", "light", "smoothie", "front_desk", "mandala_corner", "tree", "watering_can"})
      if (!d.table.contains(k) || !d.table[k].is_object()) d.table[k] = Json::object();
    for (const char* k : {"doors", "props", "entry", "layers", "fruits"})
      if (!d.table.contains(k) || !d.table[k].is_array()) d.table[k] = Json::array();
    d.ready = true;
  }
  return d.table;
}

const std::vector<DoorRow>& door_table() {
  struct Data {
    bool ready = false;
    std::vector<DoorRow> rows;
  };
  auto& d = globals().module<Data>();
  // Rows are converted on the first call only and keep their order in the table, which build_hall
  // relies on for numbering the lights.
  if (!d.ready) {
    for (const Json& r : reception_data()["doors"]) {
      DoorRow row;
      row.item = utils::text_field(r, "item");
      row.scene = utils::text_field(r, "scene");
      row.inside = utils::text_field(r, "inside");
      row.sign_closed = utils::text_field(r, "sign_closed");
      row.sign_open = utils::text_field(r, "sign_open");
      row.x = utils::number_field(r, "x", 0);
      d.rows.push_back(row);
    }
    d.ready = true;
  }
  return d.rows;
}

EntryPlace entry_place(const std::string& previous) {
  EntryPlace fallback;
  for (const Json& r : reception_data()["entry"]) {
    EntryPlace p{utils::number_field(r, "pet_x", 20), r.value("turned", true), utils::number_field(r, "camera", -20)};
    const std::string name = utils::text_field(r, "previous");
    // A row without a "previous" name supplies the default, and the last such row wins. A row
    // naming the previous scene exactly returns at once, wherever the default row stands. With
    // neither, the EntryPlace defaults apply.
    if (name.empty()) fallback = p;
    else if (name == previous) return p;
  }
  return fallback;
}

// ---- the scene ----

SpaReception::SpaReception()
    : RoomScene(inv::RoomParams{kReception, 1300, -250.0, 730.0}) {
  // The base class starts with literal limits, and the table then overrides them. This has to
  // happen before create() hands params_ to the new room.
  const Json& room = reception_data()["room"];
  params_.width = utils::number_field(room, "width", 1300);
  params_.char_min_x = utils::number_field(room, "char_min_x", -250);
  params_.char_max_x = utils::number_field(room, "char_max_x", 730);
}

void SpaReception::debug(const std::string& text) { utils::debug_print("SPA_RECEPTION", text, true); }

void SpaReception::send(const std::string& action) {
  Json e{{"action", action}};
  rt().bus().post("stats_update", e);
}

void SpaReception::create(const engine::scene::SceneEvent&) {
  // Stored before anything else because robe() reads it later, when the pet is dressed, and
  // entry_place() needs it for the starting position.
  previous = previous_scene(kReception);
  debug("previous_scene: " + previous);
  // Counts a visit only on arrival from a scene whose name lacks the prefix, so returning from one
  // that has it is not logged again.
  if (previous.find(kPrefix) == std::string::npos) utils::logEvent("spa_visited", Json{{"spa_room", "Reception"}});
  if (reception_starts_music(previous)) sounds::bgMusic("reception_bg_music", 1000);

  // The room's clipping container, centred, with the hall's margin each way.
  auto frame = new_room_frame(utils::number_field(reception_data()["room"], "frame_margin", 2));
  room = inv::new_room(params_);
  room->friend_mode = lib_stats::state().friend_mode;
  // The room is held by this scene and stores these callbacks. Strong pointers in them would form
  // a cycle and keep both alive, so each callback locks a weak one and gives up if the scene is
  // gone.
  std::weak_ptr<SpaReception> self = weak_from_this();
  room->create = [self] {
    auto s = self.lock();
    if (!s || !s->room) return;
    s->build(*s->room);
    s->room->on_create();
    s->room->ambient_channel = rooms::play("reception_bg_sound", -1);
  };
  room->on_destroy = [self] {
    if (auto s = self.lock(); s && s->room) s->room->super_on_destroy();
  };
  room->on_set_dirty = [](const Json&) {};
  // Runs the callback assigned above, which creates the layers. add_scene_char() inserts into the
  // "character" and "interface" layers, so it must come after this.
  room->create();
  // The frame is centred, so moving the room up by half the content height puts its zero at the
  // top edge: a height of 320 gives -160.
  room->y = -ch() / 2;
  frame->insert(room);
  lib_stats::wake_up_character();
  add_scene_char(!home_lib_interface::fields().shop_mode);
  const EntryPlace at = entry_place(previous);
  if (auto p = pet()) {
    p->x = at.pet_x;
    // Flips the facing that add_scene_char() has just set, rather than setting an absolute one: 1
    // becomes -1, and -1 becomes 1.
    if (at.turned) p->x_scale = -p->x_scale;
  }
  room->position_camera(at.camera);
  room->enterFrame();
  onBackButtonPressed = [self] {
    if (auto s = self.lock()) s->back_pressed();
  };
  return_scene_data = "home_tolvyland";
}

void SpaReception::build(inv::Room& r) {
  // The layers must exist first, since build_hall looks them up by name and inserts straight into
  // them.
  add_named_layers(r, reception_data());
  build_hall(r);
}

void SpaReception::build_hall(inv::Room& r) {
  std::weak_ptr<SpaReception> self = weak_from_this();
  auto back = r.layers["back"];
  // Floor tiles: a touch that begins on them walks the pet there.
  const double fw = h("floor_w", 535), fh = h("floor_h", 130);
  for (int i = 1; i <= 3; ++i) {
    const std::string key = "floor_" + std::to_string(i);
    // The table gives a tile's left edge while the picture is placed by its centre, hence the
    // added half width: -410 with a width of 535 gives -142.5.
    auto tile = picture(r, back, key, "floor.png", fw, fh, prop_x(key, -410) + fw / 2, h("floor_y", 275));
    tile->add_touch_listener([self](const engine::TouchEvent& e) {
      auto s = self.lock();
      // Only the start of a touch moves the pet, and in friend mode nothing does. Every path still
      // returns true.
      if (!s || !s->room || e.phase != TouchPhase::began || s->room->friend_mode) return true;
      auto p = s->pet();
      // The pet takes the point on the screen; it finds its own place in the scrolled hall.
      if (p && p->check_condition("walk")) p->walk_to(e.x);
      return true;
    });
  }
  // With the default width of 650 the two walls are centred at -85 and 565, so together they span
  // -410 to 890. That is the room's default width of 1300, and the side walls sit just inside
  // those same two edges.
  const double ww = h("wall_w", 650), wh = h("wall_h", 232);
  picture(r, back, "wall_1", "wall.png", ww, wh, -410 + ww / 2, h("wall_y", 95));
  picture(r, back, "wall_2", "wall.png", ww, wh, -410 + ww * 1.5, h("wall_y", 95));
  const double sw = h("wall_side_w", 60), sh = h("wall_side_h", 360);
  picture(r, back, "wall_left", "wall_side.png", sw, sh, -410 + sw / 2, 160);
  auto right = picture(r, back, "wall_right", "wall_side.png", sw, sh, 890 - sw / 2, 160);
  // The same side picture serves both ends, and the right one is mirrored.
  right->x_scale = -1;
  picture(r, back, "carpet", "carpet.png", h("carpet_w", 300), h("carpet_h", 52), prop_x("carpet", 240), h("carpet_y", 300));

  auto painting = inv::new_painting(Json{{"def", inv::def_list("spa")}, {"def_name", "decorations"}, {"id", 2},
                                         {"x", prop_x("painting", -210)}, {"y", h("painting_y", 70)}, {"kind", "spa"}},
                                    back.get(), [self](double) {
                                      auto s = self.lock();
                                      if (!s) return;
                                      if (auto p = s->pet()) {
                                        p->set_eyes_target(nullptr);
                                        p->reset_eyes();
                                      }
                                      s->send("touch_painting_spa");
                                    });
  painting->name = "painting";
  r.items["painting"] = painting;

  // The props get this bundle of callbacks instead of the scene itself. The pet and room getters
  // return null once the scene or room is gone, so a prop must check what it receives.
  Hall hall;
  hall.go_to_minigame = [self](const std::string& scene, const NodePtr& object) {
    if (auto s = self.lock()) s->go_to_minigame(scene, object);
  };
  hall.pet = [self]() -> inv::CharacterPtr {
    auto s = self.lock();
    return s ? s->pet() : nullptr;
  };
  hall.send = [self](const std::string& a) {
    if (auto s = self.lock()) s->send(a);
  };
  hall.room = [self]() -> inv::Room* {
    auto s = self.lock();
    return s && s->room ? s->room.get() : nullptr;
  };
  // Positions a prop and records it under its key in r.items. The horizontal place and the layer
  // come from the props table, the height from the caller. A layer named in the table must be one
  // that already exists, because the insert is made on it directly.
  auto place = [&](const std::string& key, const NodePtr& n, double y) {
    n->name = key;
    n->x = prop_x(key, 0);
    n->y = y;
    r.layers[prop_layer(key)]->insert(n);
    r.items[key] = n;
  };
  place("mandala", new_mandala(hall), h("mandala_y", 72));
  place("mandala_desk", new_mandala_desk(hall), h("mandala_desk_y", 262));
  place("shelf", new_shelf(hall), h("shelf_y", 40));
  place("gong", new_gong(hall), h("gong_y", 262));
  place("tree", new_tree(hall), h("tree_y", 262));
  auto can = new_watering_can(hall);
  const Json& wc = reception_data()["watering_can"];
  auto can_shadow = std::make_shared<engine::display::Image>(std::string(kImages) + "shadow.png", 46, 12);
  can_shadow->set_blend("multiply");
  can_shadow->alpha = utils::number_field(wc, "shadow_alpha", 0.65);
  // The shadow shares the can's height setting plus 2, so by default it lies at 278 under a can at
  // 276 and follows if that setting changes.
  place("watering_can_shadow", can_shadow, h("watering_can_y", 276) + 2);
  place("watering_can", can, h("watering_can_y", 276));
  place("smoothie_desk", new_smoothie_desk(hall), h("smoothie_desk_y", 282));
  place("front_desk", new_front_desk(hall), h("front_desk_y", 282));

  int n = 0;
  // Each door row also yields a light at the same x. Lights are named by position, light_1 for the
  // first row, so reordering the rows changes which door a light name belongs to.
  for (const DoorRow& d : door_table()) {
    ++n;
    auto door = new_door(Json{{"scene", d.scene}, {"inside", d.inside}, {"sign_closed", d.sign_closed}, {"sign_open", d.sign_open}},
                         [self](Door& dr) {
                           // The door passes itself along as a plain node, and go_to_minigame
                           // casts it back to Door to know that it should swing open.
                           if (auto s = self.lock())
                             s->go_to_minigame(dr.scene, std::static_pointer_cast<engine::display::Node>(dr.shared_from_this()));
                         });
    door->name = d.item;
    door->x = d.x;
    door->y = h("door_y", 140);
    back->insert(door);
    r.items[d.item] = door;
    auto light = new_light(hall);
    light->name = "light_" + std::to_string(n);
    light->x = d.x;
    light->y = h("light_y", 40);
    back->insert(light);
    r.items[light->name] = light;
  }
}

// ---- the pet and its robe ----

int SpaReception::robe(bool from_shop) {
  const int lo = static_cast<int>(h("robe_min", 34)), hi = static_cast<int>(h("robe_max", 36));
  // A costume the pet already wears wins if it lies within the robe range, 34 to 36 by default.
  // Any other costume is covered by a robe chosen below.
  if (const Json* own = lib_stats::get_character_data("costume"); own && own->is_number()) {
    const int c = static_cast<int>(own->get<double>());
    if (c >= lo && c <= hi) return c;
  }
  auto* composer = globals().composer;
  Json id = composer ? composer->get_variable("spa_dress_id") : Json();
  const bool valid = id.is_number() && id.get<double>() >= lo && id.get<double>() <= hi;
  // The stored robe is kept while the player moves between scenes whose names start with "spa", or
  // when the shop asks. With 35 stored, coming from such a scene gives 35 again, while arriving
  // from elsewhere draws anew. A missing or out-of-range value also forces a draw, which is
  // remembered only if there is a composer.
  if (!valid || (previous.rfind("spa", 0) != 0 && !from_shop)) {
    id = static_cast<int>(rt().random()(lo, hi));
    if (composer) composer->set_variable("spa_dress_id", id);
  }
  return static_cast<int>(id.get<double>());
}

void SpaReception::add_scene_char(bool show, bool from_shop) {
  if (!room || lib_stats::state().tutorial_mode) return;
  // Removing the old pet first makes repeated calls replace it instead of adding a second one.
  // With show false, this removal is the main effect.
  room->destroy_item("character");
  if (show) {
    lib_character::Options o;
    o.follow_eyes = true;
    o.char_touch = true;
    o.char_flip = true;
    o.animation_file = kReception;
    o.speech_group = room->layers["interface"];
    o.is_dirty = false;
    std::weak_ptr<SpaReception> self = weak_from_this();
    o.pickup_callback = [self]() -> Json {
      auto s = self.lock();
      return s && s->room ? rooms::carry_layer_switch(*s->room) : Json();
    };
    o.custom_clothes = Json{{"costume", robe(from_shop)}};
    auto p = lib_character::new_character(o);
    p->name = "character";
    p->x = cw() / 2 + 10;
    // With the fallbacks this is 305 - 10 - 15 = 280. The result is also saved as original_y, so
    // both must change together.
    p->y = constants::num("character_y", 305) + constants::num("y_safe_offset", -10) - h("pet_lift", 15);
    p->original_y = p->y;
    p->props["original_x"] = p->x;
    p->current_state = "floor";
    p->props["idx"] = "character";
    room->layers["character"]->insert(p);
    room->items["character"] = p;
    p->set_char_flip(true);
    // A negative scene direction faces the pet to -1, while zero and positive give 1. Friend mode
    // reverses the result.
    int facing = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    if (room->friend_mode) facing = -facing;
    p->x_scale = facing;
    p->set_move_limits(params_.char_min_x.value_or(-250), params_.char_max_x.value_or(730));
    // The pet's look and the saved flag are cleared together, so the game data agrees with what is
    // shown.
    p->clean_dirt(true);
    lib_stats::set_game_data("is_dirty", false);
  }
  room->on_add_scene_char(show);
}

// ---- doors and corners ----

void SpaReception::go_to_minigame(const std::string& scene, const NodePtr& object) {
  if (!room || leaving) return;
  if (auto door = std::dynamic_pointer_cast<Door>(object)) {
    // Tested before opening, so a second door tapped during the wait stays shut.
    if (room->items.count("touch_disable")) return;  // a door was chosen already
    door->open(true, false);
    debug("door button open");
  }
  if (room->items.count("touch_disable")) return;
  // Invisible but still hit-testable, it catches touches across the screen with 2 units to spare
  // on each side. Its entry in room->items doubles as the lock tested above.
  auto blocker = std::make_shared<engine::display::Rect>(lib_dimensions::W() + 4, lib_dimensions::H() + 4);
  blocker->name = "touch_disable";
  blocker->is_visible = false;
  blocker->is_hit_testable = true;
  blocker->add_touch_listener([](const engine::TouchEvent&) { return true; });
  double lx = 0, ly = 0;
  // The room scrolls, so the screen's centre has to be converted into room coordinates for the
  // blocker to cover what is visible.
  room->content_to_local(lib_dimensions::center_x(), lib_dimensions::center_y(), lx, ly);
  blocker->x = lx;
  blocker->y = ly;
  room->insert(blocker);
  room->items["touch_disable"] = blocker;
  home_lib_interface::enable_interface(false);
  room->cancel_timer("change_scene");
  std::weak_ptr<SpaReception> self = weak_from_this();
  auto button = std::dynamic_pointer_cast<engine::widgets::Button>(object);
  // A button with this id plays its bounce and leaves when that calls back. Everything else, doors
  // included, takes the timer below.
  if (button && button->id() == "button") {
    const Json& g = reception_data()["go_to"];
    ui_effects::BounceParams p;
    p.scales = g.value("button_scales", std::vector<double>{1, 0.9, 1, 0.95, 1});
    p.times = g.value("button_times", std::vector<double>{70, 70, 70, 40, 40});
    p.callback = [self, scene] {
      auto s = self.lock();
      if (!s || !s->room) return;
      utils::log_error_data({"spa reception - button - go to", scene});
      s->really_go_to_minigame(scene);
    };
    ui_effects::bounce(object, p);
    return;
  }
  utils::log_error_data({"spa reception - door - timer to", scene});
  // The delay, 500 ms by default, leaves the opened door on view before the scene changes. It is
  // kept under the same name that is cancelled above, so only one departure is pending.
  room->timers.set("change_scene",
                   lib_object::timers().after(utils::number_field(reception_data()["go_to"], "change_scene_ms", 500),
                                              [self, scene](const engine::TimerEvent&) {
                                                auto s = self.lock();
                                                if (!s || !s->room) return;
                                                utils::log_error_data({"spa reception - door - go to", scene});
                                                s->really_go_to_minigame(scene);
                                              }));
}

void SpaReception::really_go_to_minigame(const std::string& scene) {
  // Set before go_to() so that a tap handled during the change is ignored. It stays set on success
  // and is cleared only on refusal.
  leaving = true;
  if (go_to(scene)) return;
  // Refused (a scene the game does not have yet): the hall comes back to life, the door stays open.
  leaving = false;
  debug("scene change refused: " + scene);
  engine::log::always("SPA_RECEPTION", "scene change refused: " + scene);
  lift_blocker();
}

void SpaReception::lift_blocker() {
  if (!room) return;
  // Undoes both locks made by go_to_minigame. Removing the item also clears the entry that would
  // otherwise make later taps return early.
  room->destroy_item("touch_disable");
  home_lib_interface::enable_interface(true);
}

void SpaReception::back_pressed() {
  if (!loaded) return;
  // Cleared before the handler runs, so another back press arriving meanwhile is dropped. The
  // handler's result then decides whether the next press is accepted.
  loaded = false;
  loaded = home_lib_interface::onBackButtonPressed();
}

// ---- phases ----

void SpaReception::show(const engine::scene::SceneEvent& e) {
  // Acts only once the scene is fully shown. Back presses are ignored until `loaded` is set here.
  if (e.phase != engine::scene::Phase::did || !room) return;
  auto hud = home_lib_interface::new_interface(Json{{"current_scene", kReception}});
  if (hud) hud->set_menu("spa");
  loaded = true;
  room->on_scene_show();
  utils::logScreen(std::string(room->friend_mode ? "friend_home_" : "home_") + kReception);
}

void SpaReception::hide(const engine::scene::SceneEvent& e) {
  if (room) room->on_scene_hide(e.phase);
  // The first phase stops the pet and returns the menu to "house" while the scene still exists.
  // Removal waits for the later phase.
  if (e.phase == engine::scene::Phase::will) {
    if (auto p = pet()) p->stop_runtime();
    if (auto& hud = home_lib_interface::main_interface()) hud->set_menu("house");
    loaded = false;
    return;
  }
  auto* composer = globals().composer;
  // Removal is posted so that the scene is not torn down inside its own hide event. The name is
  // checked again when the task runs, since the player may have returned to the hall by then. Only
  // the composer is captured, not this scene.
  rt().post_to_main([composer] {
    if (composer && composer->current_name() != kReception) composer->remove_scene(kReception);
  });
}

void SpaReception::destroy(const engine::scene::SceneEvent& e) {
  RoomScene::destroy(e);
  view()->remove_all();
  // Radio music resumes only if the scene now current is a radio scene.
  if (globals().composer && radio_scene(globals().composer->current_name())) sounds::startRadioMusic(true);
}

void register_scenes(engine::scene::SceneManager& composer) {
  register_pool(composer);
  register_sauna(composer);
  register_nose(composer);
  register_smoothie(composer);
  register_mandala(composer);
  // The check makes a repeated call harmless for the hall's own entry. The factory must return a
  // shared pointer, because create() relies on weak_from_this().
  if (!composer.has_scene(kReception)) composer.register_scene(kReception, [] { return std::make_shared<SpaReception>(); });
}

}  // namespace game::spa
