/*
 * Drives a hospital visit: a treatment room, the close-up game shown as an overlay over it, and
 * the way back to the reception, all set from one table row per room and overlay pair. The room
 * zooms in, covers itself with a white sheet and shows the overlay. The overlay marks its scene
 * cured, and hiding that scene then calls either the given callback or the room's
 * back_from_closeup, which fades the sheet and goes on to the care that follows. The scenes own
 * the room and overlay objects and release them when hiding begins, so what must outlast that,
 * such as the cured flag, is kept on the scene.
 */
#include "game/hospital/hospital_treatment.hpp"

#include "game/hospital/treatment_internal.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "engine/physics/physics.hpp"
#include "engine/widgets/button.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/osd.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/minigames/frame/kit.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/hospital_props.hpp"
#include "game/rooms/structure.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/def_animations.hpp"
#include "game/state/def_sequences.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace tw = engine::tween;
namespace inv = home_lib_inventory;

namespace {

using detail::world;

const engine::log::Logger& log() {
  static const engine::log::Logger l{"HOSPITAL_TREATMENT"};
  return l;
}

const Json& section(const Json& j, const char* key) { return detail::sec(j, key); }
const Json& frame() { return section(treatment_data(), "frame"); }

// Does nothing without a composer. An empty effect with a time of 0 is how callers ask for a
// change with no transition.
void goto_reception(const std::string& effect, double time) {
  auto* c = globals().composer;
  if (!c) return;
  engine::scene::GotoOptions g;
  g.effect = effect;
  g.time = time;
  c->goto_scene("home_hospital_reception", g);
}
void goto_reception_hospital_effect() {
  goto_reception(constants::text("hospital_effect_next", "fade"), constants::num("hospital_effect_time", 250));
}
// Stretches the game's usual transition time by the table's factor, 2 by default: an effect_time
// of 250 becomes 500.
void goto_reception_finished() {
  goto_reception(globals().effect_next, globals().effect_time * num(frame(), "finished_transition_factor", 2));
}
// Only the exact text "hospital" picks the hospital effect. Any other value, the default
// "finished" among them, takes the longer one.
void goto_reception_after(const PairParams& pair) {
  if (pair.finish_transition == "hospital") goto_reception_hospital_effect();
  else goto_reception_finished();
}

}  // namespace

// ---- data ----

const Json& treatment_data() {
  // A type local to the function gives this table its own slot among the globals' modules, apart
  // from the Data of pair_params below.
  struct Data {
    std::optional<Json> table;
  };
  auto& d = globals().module<Data>();
  // The files are read on the first call only. The second is laid on as a JSON merge patch:
  // objects join key by key, its other values and whole arrays replace the first table's, and a
  // null takes the key away.
  if (!d.table) {
    d.table = utils::loadTable("data/hospital/treatment.json", utils::Base::resource);
    if (!d.table || !d.table->is_object()) {
      log().always("data/hospital/treatment.json is missing or does not parse");
      // An empty object still accepts the second table, and lets the readers fall back on the
      // defaults written in the code.
      d.table = Json::object();
    }
    // The later rooms keep their values in a second table laid over this one.
    if (auto more = utils::loadTable("data/hospital/treatment_rooms.json", utils::Base::resource); more && more->is_object())
      d.table->merge_patch(*more);
    else
      log().always("data/hospital/treatment_rooms.json is missing or does not parse");
  }
  return *d.table;
}

// Each key is read once and then served from the map. An unknown key is logged and kept as a row
// of defaults, so later calls for it are silent. std::map does not move its entries when others
// are added, so a returned reference stays good as long as the map does.
const PairParams& pair_params(const std::string& key) {
  struct Data {
    std::map<std::string, PairParams> pairs;
  };
  auto& d = globals().module<Data>();
  auto it = d.pairs.find(key);
  if (it != d.pairs.end()) return it->second;
  const Json& row = section(section(treatment_data(), "pairs"), key.c_str());
  if (row.empty()) log().always("no treatment pair \"" + key + "\"");
  PairParams p;
  p.key = key;
  p.room_scene = utils::text_field(row, "room_scene");
  p.overlay_scene = utils::text_field(row, "overlay_scene");
  p.opening_sound = utils::text_field(row, "opening_sound");
  p.success_sound = utils::text_field(row, "success_sound");
  const Json& ph = section(row, "physics");
  // Physics is on just when the row has a non-empty physics section. The overlay scene reads this
  // flag both to start the world and to stop it.
  p.physics = !ph.empty();
  // Gravity is taken only as an array of two numbers. In any other shape both members keep their
  // initial values.
  if (const Json& g = ph.value("gravity", Json::array()); g.is_array() && g.size() == 2 && g[0].is_number() && g[1].is_number()) {
    p.gravity_x = g[0].get<double>();
    p.gravity_y = g[1].get<double>();
  }
  p.units_per_metre = num(ph, "scale", 30);
  const Json& end = section(row, "end");
  // The ending's times work together. By default the sparkles come at 750 ms and the fade waits
  // 1750 more, then lasts 1000, so the screen is white at 3500 and the overlay closes at 3750.
  // Keep close_ms above the sum of the other three, or the overlay closes before the white is
  // full.
  p.sparkles_ms = num(end, "sparkles_ms", 750);
  p.fade_delay = num(end, "fade_delay", 1750);
  p.fade_ms = num(end, "fade_ms", 1000);
  p.close_ms = num(end, "close_ms", 3750);
  p.end_action = utils::text_field(row, "end_action");
  // Both bounds of the random end clip are replaced together, and only by an array of exactly two
  // entries.
  if (const Json& ids = row.value("end_ids", Json::array()); ids.is_array() && ids.size() == 2) {
    p.end_id_min = ids[0].get<int>();
    p.end_id_max = ids[1].get<int>();
  }
  p.end_to_setup = row.value("end_to_setup", true);
  p.back_without_button = row.value("back_without_button", false);
  p.icon = row.value("icon", Json::object());
  p.door_transition = row.value("door_transition", false);
  p.finish_transition = utils::text_field(row, "finish_transition", "finished");
  p.back_without_home_transition = row.value("back_without_home_transition", false);
  p.trail_room = utils::text_field(row, "trail_room");
  p.trail_overlay = utils::text_field(row, "trail_overlay");
  p.debug_prefix = utils::text_field(row, "debug_prefix", "HOSPITAL");
  return d.pairs.emplace(key, std::move(p)).first->second;
}

// Writes only when the debug setting is on. The time is in seconds with three decimals, so 12345
// ms under the default prefix reads HOSPITAL(12.345).
void debug_line(const PairParams& pair, const std::string& text) {
  if (!utils::is_true(globals().zerilo_settings, "debug")) return;
  char t[32];
  std::snprintf(t, sizeof t, "%.3f", rt().clock().now_ms() / 1000.0);
  engine::log::always(pair.debug_prefix + "(" + t + ")", text);
}

// ---- bounded clip waits ----

double clip_bound_ms(const CharacterPtr& pet, const std::string& sequence) {
  // The request is played a frame later, so the clip playing now says nothing of its length;
  // and a variant may chain several clips. The bound waits for the longest variant.
  const auto* variants = def_sequences::get(sequence);
  // Durations are in seconds and the result is in milliseconds. A variant with a 0.5 s start, a 1
  // s loop played 3 times and a 0.5 s end makes 4 s, which gives a bound of 5000 ms with the
  // default extra. A clip that cannot be found adds nothing.
  double longest = 0;
  if (pet && variants)
    for (const auto& v : *variants) {
      double s = 0;
      auto add = [&](long long id, int times) {
        const std::string* clip_name = def_animations::name(id);
        if (auto clip = clip_name ? pet->load_clip(*clip_name) : nullptr) s += clip->duration * times;
      };
      for (long long id : v.start) add(id, 1);
      // A loop count of zero or less still counts as one pass.
      for (long long id : v.loop) add(id, std::max(1, v.loops));
      for (long long id : v.end) add(id, 1);
      longest = std::max(longest, s);
    }
  // Reached without a pet, with an unknown sequence, or when no clip of it could be loaded. The
  // wait must still end, so it takes a fixed length.
  if (longest <= 0) return num(frame(), "clip_wait_none_ms", 5000);
  return longest * 1000 + num(frame(), "clip_wait_extra_ms", 1000);
}

void play_clip_bounded(lib_object::LibObject& owner, const std::string& slot, const CharacterPtr& pet, Json request,
                       std::function<void(bool bounded)> done) {
  // The flag is shared because go_on is copied into both the animation callback and the timer.
  // Whichever comes first sets it, and the other then returns without calling done again.
  auto once = std::make_shared<bool>(false);
  // A weak reference, so a clip still waiting does not keep its owner alive. If the owner is gone
  // or destroyed by then, done is dropped.
  std::weak_ptr<engine::display::Node> w = owner.weak_from_this();
  auto go_on = [w, slot, once, done = std::move(done)](bool bounded) {
    auto o = std::static_pointer_cast<lib_object::LibObject>(w.lock());
    if (*once || !o || o->destroyed()) return;
    *once = true;
    o->cancel_timer(slot);
    if (bounded) log().always("the clip " + slot + " gave no end in time: going on");
    done(bounded);
  };
  // The request is JSON and cannot hold a function, so the callback is registered and what add()
  // returns travels in its place.
  request["anim_callback"] = event_callbacks::add([go_on](Json&) { go_on(false); });
  // The pet's own event id fills in only where the caller gave none.
  if (!request.contains("event_id") && pet) request["event_id"] = pet->event_id;
  // The clip's name comes from the animation part's anim_name, or from the action when that is
  // absent. It serves only to work out the bound.
  const Json& anim = request.value("animation", Json::object());
  const std::string sequence = utils::text_field(anim.is_object() ? anim : Json::object(), "anim_name",
                                                 utils::text_field(request, "action"));
  const double bound = clip_bound_ms(pet, sequence);
  rt().bus().post("stats_update", request);
  // The callback may already have run inside the post. Going on would cancel a timer that done
  // might have set in this same slot, and start a wait for a clip that is over.
  if (*once) return;  // the clip ended at once
  owner.cancel_timer(slot);
  owner.timers.set(slot, lib_object::timers().after(bound, [go_on](const engine::TimerEvent&) { go_on(true); }));
}

// ---- top strip and home button ----

void add_top_strip(lib_object::LibObject& owner, const GroupPtr& layer, std::function<void()> on_release,
                   const StripPlace* place) {
  // With a place given, the caller decides where the strip and button sit and they stay there.
  // Without one they go to the top of the view and are registered to keep to its edges when the
  // window changes.
  const Json& strip = section(frame(), "top_strip");
  const Json& home = section(frame(), "home_button");
  auto bg = std::make_shared<Image>(utils::text_field(strip, "image"), place ? place->width : lib_dimensions::W(),
                                    num(strip, "height", 25));
  bg->name = "ui_bg";
  bg->x = place ? place->x : lib_dimensions::center_x();
  bg->y = place ? place->y : lib_dimensions::min_y() + num(strip, "y", 22);
  bg->alpha = num(strip, "alpha", 0.35);
  bg->set_blend("multiply");
  layer->insert(bg);
  owner.items["ui_bg"] = bg;

  engine::widgets::ButtonOptions o;
  o.id = "exit";
  o.width = num(home, "width", 35);
  o.height = num(home, "height", 35);
  o.default_look = std::make_shared<Image>(utils::text_field(home, "image"), o.width, o.height);
  o.on_release = [f = std::move(on_release)](const engine::widgets::ButtonEvent&) {
    if (f) f();
  };
  auto button = engine::widgets::Button::make(lib_items::widget_context(), std::move(o));
  button->name = "exit";
  const double safe = utils::get_safe_offset();
  // The safe inset replaces the margin only when it is the larger and the view is wider than 480.
  // With the defaults, an inset of 44 puts the button 15 + 44 = 59 from the left edge; at a width
  // of 480 it stays at 25.
  const double m = safe > num(home, "safe_margin_above", 10) && lib_dimensions::W() > 480 ? safe : num(home, "margin", 10);
  button->x = place ? place->button_x : lib_dimensions::min_x() + num(home, "x", 15) + m;
  button->y = place ? place->y : bg->y + 1;
  layer->insert(button);
  // The name matters: bounce_home_button looks the button up as "exit", and the room's back button
  // leaves directly when no such item exists.
  owner.items["exit"] = button;
  if (!place) window_edges::keep(owner.shared_from_this(), window_edges::Objects({button, bg}, {bg}));
}

// Where there is no home button the next step runs at once. Otherwise it waits for the bounce to
// end, so callers must not count on it having happened when this returns.
void bounce_home_button(lib_object::LibObject& owner, std::function<void()> then) {
  auto it = owner.items.find("exit");
  if (it == owner.items.end()) {
    if (then) then();
    return;
  }
  const Json& b = section(frame(), "home_bounce");
  ui_effects::BounceParams p;
  p.name = "transition";
  p.times = b.value("times", std::vector<double>{80, 100, 80});
  p.scales = b.value("scales", std::vector<double>{0.9, 1.05, 1});
  p.callback = owner.guard(std::move(then));
  ui_effects::bounce(it->second, p);
}

// Starts fully transparent, and the caller inserts it and registers it. The margin is shared
// between opposite sides: 100 reaches 50 past each edge.
NodePtr new_white_sheet(double margin) {
  auto r = std::make_shared<engine::display::Rect>(lib_dimensions::W() + margin, lib_dimensions::H() + margin);
  r->name = "end_overlay";
  r->fill = {1, 1, 1, 1};
  r->x = lib_dimensions::center_x();
  r->y = lib_dimensions::center_y();
  r->alpha = 0;
  return r;
}

// ---- the bar ----

std::shared_ptr<ProgressBar> new_progress_bar() {
  auto bar = std::make_shared<ProgressBar>();
  bar->name = "progress_bar";
  const Json& pb = section(frame(), "progress_bar");
  auto group = bar->add_group("bar");
  group->x_scale = num(pb, "scale_x", 1.25);
  group->y_scale = num(pb, "scale_y", 2.5);
  // Insertion order is drawing order: shadow, frame and empty bar first, then the masked fill on
  // top of them.
  for (const char* part : {"shadow", "frame", "empty"}) {
    const Json& r = section(pb, part);
    auto img = std::make_shared<Image>(utils::text_field(r, "image"), num(r, "width", 143), num(r, "height", 5));
    img->name = std::string("progress_") + part;
    group->insert(img);
  }
  auto fill_group = std::make_shared<engine::display::Group>();
  fill_group->name = "progress_fill_group";
  fill_group->set_mask(utils::text_field(pb, "mask"));
  group->insert(fill_group);
  const Json& f = section(pb, "fill");
  auto fill = std::make_shared<Image>(utils::text_field(f, "image"), num(f, "width", 143), num(f, "height", 5));
  fill->name = "progress_fill";
  // Anchored at its left end, the fill grows to the right as its x scale goes from nearly 0 to 1.
  // Its default x of -71.5 is half of the 143 width, which is the left end of a bar centred on 0.
  fill->anchor_x = 0;
  fill->x = num(f, "x", -71.5);
  fill->x_scale = num(pb, "empty_scale", 0.0001);
  fill_group->insert(fill);
  bar->fill = fill;
  bar->items["fill"] = fill;
  return bar;
}

// The fill's scale is the only record of progress. During a tween this gives the value in between,
// and for an empty bar the small empty scale, not 0.
double ProgressBar::progress() const { return fill ? fill->x_scale : 0; }

// Zero and negative ratios become the empty scale. A ratio above 1 is taken as it is.
void ProgressBar::set_progress(double ratio) {
  if (!fill) return;
  fill->x_scale = ratio > 0 ? ratio : num(section(frame(), "progress_bar"), "empty_scale", 0.0001);
}

void ProgressBar::tween_progress(double ratio, std::function<void()> done) {
  if (!fill) return;
  cancel_transition("fill");
  const double to = ratio > 0 ? ratio : num(section(frame(), "progress_bar"), "empty_scale", 0.0001);
  transitions.set("fill", move(fill, {{"xScale", to}}, num(section(frame(), "progress_bar"), "fill_ms", 150), "",
                               guard([this, done = std::move(done)] {
                                 // The slot is freed before done runs, so done may start another
                                 // fill tween without its entry being erased afterwards.
                                 transitions.erase("fill");
                                 if (done) done();
                               })));
}

// ---- the treatment room ----

TreatmentRoom::TreatmentRoom(const PairParams& p) : pair(p) {}

// Null before add_pet has run, or if the item under that name is not a character. Callers have to
// check.
CharacterPtr TreatmentRoom::pet() const {
  auto it = items.find("character");
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<lib_character::Character>(it->second);
}

// The flag lives in the interface layer's props, so it reads false, and cannot be set, until build
// has made the layers.
bool TreatmentRoom::is_pressed() const {
  auto it = layers.find("interface");
  return it != layers.end() && it->second->props.value("isPressed", false);
}

void TreatmentRoom::set_pressed(bool on) {
  if (auto it = layers.find("interface"); it != layers.end()) it->second->props["isPressed"] = on;
}

void TreatmentRoom::build() {
  // The order of the names is the stacking order, with the interface above everything in the room.
  // The builders below index these layers by name, so build has to come first.
  for (const char* l : {"back", "character", "front", "interface"}) add_layer(l)->name = l;
  set_pressed(false);
}

// Can be called again, for instance with another width: the old pair is destroyed first and the
// new one takes the same two places.
void TreatmentRoom::build_floor_and_wall(const Json& d, double width) {
  const Json& defs = section(d, "defs");
  const double cx = lib_dimensions::center_x();
  // Made again, they take the places of the old ones at the bottom of the back layer.
  destroy_item("floor");
  destroy_item("wall");
  const Json& f = section(d, "floor");
  auto floor = inv::new_floor(Json{{"kind", "hospital_rooms"}, {"def", defs}, {"def_name", "floor"}, {"id", 1}, {"width", width},
                                   {"height", num(f, "height", 145)}, {"perspective_offset", num(f, "perspective_offset", 300)}});
  floor->name = "floor";
  floor->x = cx;
  floor->y = num(f, "y", 340);
  // Index 0 for the floor and 1 for the wall keeps both beneath whatever the back layer already
  // holds. A plain insert on a rebuild would put them over the door and closets.
  layers["back"]->insert(0, floor);
  items["floor"] = floor;
  const Json& w = section(d, "wall");
  auto wall = inv::new_wall(Json{{"kind", "hospital_rooms"}, {"def", defs}, {"def_name", "wall"}, {"id", 1}, {"width", width},
                                 {"height", num(w, "height", 208)}, {"floor_height", num(w, "floor_height", 145)},
                                 {"perspective_offset", num(w, "perspective_offset", 300)}});
  wall->name = "wall";
  wall->x = cx;
  wall->y = num(w, "y", -20);
  layers["back"]->insert(1, wall);
  items["wall"] = wall;
}

void TreatmentRoom::build_structure(const Json& d, double width) {
  const Json& defs = section(d, "defs");
  build_floor_and_wall(d, width);
  const Json& t = section(d, "tiles");
  // Tiles are optional: a room whose table has no tiles section gets none.
  if (!t.empty()) {
  auto tiles = inv::new_kitchen_tiles(Json{{"kind", "hospital_rooms"}, {"def", defs}, {"def_name", "tiles"}, {"id", 1}});
  tiles->name = "tiles";
  tiles->x = num(t, "x", 25);
  tiles->y = lib_dimensions::min_y() - num(t, "above_top", 45);
  if (auto it = tiles->items.find("wall_tiles"); it != tiles->items.end())
    if (auto shape = std::dynamic_pointer_cast<engine::display::Shape>(it->second); shape && shape->image_fill) {
      shape->image_fill->scale_x = num(t, "fill_scale_x", 1.0 / 7);
      shape->image_fill->scale_y = num(t, "fill_scale_y", 0.25);
      shape->image_fill->x = shape->image_fill->y = 0;
    }
  layers["back"]->insert(tiles);
  items["tiles"] = tiles;
  }

  const Json& dr = section(d, "door");
  // The room owns the door and the door keeps this handler, so a strong reference here would hold
  // the two in a cycle and the room would never be freed.
  std::weak_ptr<engine::display::Node> self = weak_from_this();
  auto door = inv::new_hospital_door(Json{{"def", defs}, {"def_name", "ordination_doors"}, {"id", 1}, {"sign_id", num(dr, "sign", 1)},
                                          {"x", num(dr, "x", 414)}, {"y", num(dr, "y", 195)}},
                                     layers["back"].get(), [self](inv::HospitalDoor&, const engine::TouchEvent&) {
                                       if (auto s = std::static_pointer_cast<TreatmentRoom>(self.lock()); s && !s->destroyed()) s->door_touched();
                                     });
  door->name = "door";
  door->x_scale = -1;  // mirrored; its signs read the right way round within it
  // The door's scale of -1 times the sign's flipped -1 gives 1 on the screen.
  for (const char* sign : {"sign_opened", "sign_closed", "sign"})
    if (auto it = door->items.find(sign); it != door->items.end()) it->second->x_scale = -it->second->x_scale;
  items["door"] = door;
  const Json& cl = section(d, "closets");
  auto closets = inv::new_hospital_closets(int(num(cl, "color", 1)), cl.value("types", std::vector<int>{1, 1}), num(cl, "x", 154),
                                           num(cl, "y", 232), layers["back"].get());
  closets->name = "closets";
  items["closets"] = closets;
}

CharacterPtr TreatmentRoom::add_pet(double x, double y, bool follow_eyes, bool force_no_follow_eyes) {
  lib_stats::wake_up_character();
  lib_character::Options o;
  o.follow_eyes = follow_eyes;
  o.force_no_follow_eyes = force_no_follow_eyes;
  o.char_touch = false;
  o.char_flip = false;
  o.animation_file = "hospital";
  o.speech_group = layers["interface"];
  // The stored value may be a number or a boolean. Any number but 0, or true, makes the pet dirty;
  // a missing value or another type counts as not dirty.
  const Json* dirty = lib_stats::get_game_data("is_dirty");
  o.is_dirty = dirty && ((dirty->is_number() && dirty->get<double>() != 0) || (dirty->is_boolean() && dirty->get<bool>()));
  o.pickup_callback = [] { return Json(); };
  auto p = lib_character::new_character(o);
  p->in_hospital = true;
  p->name = "character";
  p->x = x;
  p->y = y;
  p->current_state = "floor";
  p->props["idx"] = "character";
  layers["character"]->insert(p);
  // pet() finds the character under this name, and the stop and restart around the close-up go
  // through pet().
  items["character"] = p;
  return p;
}

void TreatmentRoom::add_interface() {
  add_top_strip(*this, layers["interface"], guard([this] { home_release(); }));
}

// The pressed flag is set at once and cleared only by a no, or when there is no HUD to ask with. A
// second press during the bounce or under the question therefore does nothing, and after a yes it
// stays set while the scene changes.
void TreatmentRoom::home_release() {
  if (is_pressed()) return;
  set_pressed(true);
  rooms::play("button_sound");
  bounce_home_button(*this, [this] {
    auto& hud = home_lib_interface::main_interface();
    if (!hud) {
      set_pressed(false);
      return;
    }
    hud->show_want_to_exit_dialog(true, guard([this](bool yes) {
      if (yes) {
        // The "fleas" pair leaves with no transition; other pairs take the hospital effect.
        exit_to_reception(pair.trail_room + "exit to reception", pair.key != "fleas");
        return;
      }
      set_pressed(false);
    }));
  });
}

// changing_scene holds from the touch to the answer, so repeated touches cannot stack up
// questions. A yes leaves it set, as the room is being left.
void TreatmentRoom::door_touched() {
  if (changing_scene) return;
  changing_scene = true;
  cancel_timer("ordination");
  timers.set("ordination", lib_object::timers().after(num(section(treatment_data(), "fleas_room"), "door_question_ms", 250),
                                                      guard([this](const engine::TimerEvent&) {
                                                        timers.erase("ordination");
                                                        // Puts the room back as before the touch: both flags
                                                        // cleared and the door shut, so the door can be
                                                        // tried again. It serves the missing HUD as well as
                                                        // the answer no.
                                                        auto no = [this] {
                                                          set_pressed(false);
                                                          changing_scene = false;
                                                          if (auto it = items.find("door"); it != items.end())
                                                            if (auto door = std::dynamic_pointer_cast<home_lib_inventory::HospitalDoor>(it->second))
                                                              door->close(0);
                                                        };
                                                        auto& hud = home_lib_interface::main_interface();
                                                        if (!hud) {
                                                          no();
                                                          return;
                                                        }
                                                        hud->show_want_to_exit_dialog(true, guard([this, no](bool yes) {
                                                          if (yes) exit_to_reception(pair.trail_room + "door to reception", pair.door_transition);
                                                          else no();
                                                        }));
                                                      })));
}

// Hospital mode goes off before the scene change starts, so the scene that comes next is created
// with it already off.
void TreatmentRoom::exit_to_reception(const std::string& trail, bool with_transition) {
  utils::log_error_data({trail});
  utils::logEvent("hospital_minigame_exited", Json{{"scene_name", pair.room_scene}});
  lib_stats::set_hospital_mode(false);
  if (with_transition) goto_reception_hospital_effect();
  else goto_reception("", 0);
}

// Zooms so that the room's point tx, ty ends at the centre of the screen. With a centre of 240, tx
// of 300 and a scale of 1.65, x becomes 240 - 495 = -255, and the point is drawn at -255 + 495 =
// 240. A given y_to replaces the computed y.
void TreatmentRoom::open_overlay(double tx, double ty, std::optional<double> y_to) {
  const Json& z = section(frame(), "zoom");
  const double s = num(z, "scale", 1.65);
  if (!pair.opening_sound.empty()) rooms::play(pair.opening_sound);
  const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
  cancel_transition("zoom");
  auto self = std::static_pointer_cast<TreatmentRoom>(shared_from_this());
  transitions.set("zoom", move(self, {{"xScale", s}, {"yScale", s}, {"x", cx - tx * s}, {"y", y_to.value_or(cy - ty * s)}},
                               num(z, "ms", 500)));
  // By default the sheet is opaque at 200 + 500 = 700 ms, after the 500 ms zoom. Keep it so,
  // because the room jumps back to its normal scale once the sheet is full.
  cover_and_enter(num(z, "sheet_margin", 100), num(z, "sheet_delay", 200), num(z, "sheet_ms", 500));
}

void TreatmentRoom::cover_and_enter(double margin, double delay, double ms) {
  // An earlier visit leaves its faded sheet in this slot, so that one goes first.
  destroy_item("end_overlay");
  auto sheet = new_white_sheet(margin);
  insert(sheet);
  items["end_overlay"] = sheet;
  // The sheet is drawn in the room's own coordinates while it zooms: keep it centred on screen.
  transitions.set("end_overlay",
                  move(sheet, {{"alpha", 1}}, ms, "", guard([this] {
                         // The hand-over waits on a zero timer so that it does not run from within
                         // the sheet's own transition callback, whose slot is still in use.
                         timers.set("hand_over", lib_object::timers().after(0, guard([this](const engine::TimerEvent&) {
                                                                              timers.erase("hand_over");
                                                                              // The pet rests while the overlay covers it.
                                                                              // back_from_closeup starts it again.
                                                                              if (auto p = pet()) p->stop_runtime();
                                                                              hand_over();
                                                                              // The zoom must be cancelled before the scale and
                                                                              // position are reset, or a tween still running would
                                                                              // write over them. The room has to be at scale 1 and
                                                                              // origin 0 here, as nothing resets it on the way
                                                                              // back.
                                                                              cancel_transition("zoom");
                                                                              x_scale = y_scale = 1;
                                                                              x = y = 0;
                                                                              if (auto* c = globals().composer) {
                                                                                engine::scene::OverlayOptions o;
                                                                                o.is_modal = true;
                                                                                o.time = 0;
                                                                                c->show_overlay(pair.overlay_scene, o);
                                                                              }
                                                                            })));
                       }),
                       delay));
}

// The sheet is kept at alpha 0, not removed, and the next cover_and_enter destroys it. Without a
// sheet nothing happens.
void TreatmentRoom::fade_white_sheet_out(double ms) {
  auto it = items.find("end_overlay");
  if (it == items.end()) return;
  cancel_transition("end_overlay");
  transitions.set("end_overlay", move(it->second, {{"alpha", 0}}, ms));
}

// Undoes what cover_and_enter left behind, then hands over to after_care. The overlay scene calls
// it only after a cure; leaving by the home button goes to the reception instead.
void TreatmentRoom::back_from_closeup() {
  if (auto p = pet()) {
    p->start_runtime();
    p->set_eyes_target(nullptr);
  }
  fade_white_sheet_out(num(frame(), "back_fade_ms", 500));
  after_care();
}

// Runs once for each room object, so the heal event, the daily task and the achievement are
// counted a single time.
void TreatmentRoom::cure() {
  if (is_cured) return;
  is_cured = true;
  lib_stats::set_game_data("is_dirty", false);
  // A null disease means none. It is stored before the heal event is posted, so a listener that
  // reads the state finds the pet already well.
  lib_stats::set_disease(Json());
  rt().bus().post("stats_update", Json{{"action", "heal"}});
  rt().bus().post("daily_challenge", Json{{"task", "doctor_visit"}});
  if (auto& gn = globals().gamenetworks) gn->increment_achievement("achievement_pet_vet", 1);
}

void TreatmentRoom::play_end_clip(double dialog_delay) {
  finishing = true;
  // Picks one of the end clip's variants, between the two ids of the pair's row.
  const int id = int(rt().random()(pair.end_id_min, pair.end_id_max));
  Json anim = {{"anim_name", pair.end_action}, {"id", id}};
  if (pair.end_to_setup) anim["to_setup"] = true;
  // The callback ignores whether the clip ended or its bound ran out, so the closing dialog comes
  // even if the animation never reports its end. A positive dialog_delay adds a pause after that.
  play_clip_bounded(*this, "end_clip", pet(), Json{{"action", pair.end_action}, {"animation", anim}},
                    [this, dialog_delay](bool) {
                      if (dialog_delay <= 0) {
                        finished();
                        return;
                      }
                      timers.set("finished", lib_object::timers().after(dialog_delay, guard([this](const engine::TimerEvent&) {
                                                                           timers.erase("finished");
                                                                           finished();
                                                                         })));
                    });
}

// Without a HUD there is no dialog to wait for, so the room goes to the reception straight away.
void TreatmentRoom::finished() {
  utils::log_error_data({pair.trail_room + "anim callback to reception"});
  utils::logEvent("hospital_minigame_finished", Json{{"scene_name", pair.room_scene}});
  auto& hud = home_lib_interface::main_interface();
  if (!hud) {
    goto_reception_after(pair);
    return;
  }
  // The dialog's callback holds the pair, not the room, so answering it does not touch the room
  // object.
  const PairParams* p = &pair;
  hud->show_game_finished_dialog(true, [p] { goto_reception_after(*p); }, false, pair.icon);
}

void TreatmentRoom::destroy() {
  scene = nullptr;
  osd::destroy();
  LibObject::destroy();
}

// ---- the room scene ----

TreatmentRoomScene::TreatmentRoomScene(const PairParams& p, Maker make) : pair(p), make_(std::move(make)) {}

void TreatmentRoomScene::create(const engine::scene::SceneEvent&) {
  utils::log_error_data({pair.trail_room + "create scene"});
  lib_particles::particles();  // the kit and its per-frame update
  auto* c = globals().composer;
  // The room is built while the manager still names the scene being left as its current one.
  const std::string previous = c ? (c->current_name() != name() ? c->current_name() : c->previous_name()) : "";
  if (room) room->destroy();
  room = make_();
  // Set before build, so that the building code can already reach its scene.
  room->scene = this;
  room->build();
  view()->insert(room);
  // Coming from the reception, the music is left as it is. From anywhere else the clinic's music
  // is started.
  if (previous != "home_hospital_reception") sounds::bgMusic("clinic_bg_music", 1000);
  // These handlers are stored in the scene itself, so a strong reference in them would keep the
  // scene alive for good.
  std::weak_ptr<TreatmentRoomScene> self = weak_from_this();
  back_from_closeup = [self] {
    if (auto s = self.lock(); s && s->room && !s->room->destroyed()) s->room->back_from_closeup();
  };
  // The HUD gets the press first, for instance to deal with its own popup. Only then does the room
  // act: with a home button it behaves like a press on it, question included, and without one it
  // leaves directly.
  onBackButtonPressed = [self] {
    auto s = self.lock();
    if (!s || !s->is_loaded || !s->room) return;
    if (home_lib_interface::onBackButtonPressed(true)) {
      home_lib_interface::enable_interface(true);
      debug_line(s->pair, "Interface handled back button");
      return;
    }
    if (!s->room->items.count("exit")) {
      utils::log_error_data({s->pair.trail_room + "back button to reception"});
      // Clearing the flag makes further back presses do nothing while the scene is being left.
      s->is_loaded = false;
      if (s->pair.back_without_home_transition || s->pair.back_without_button) goto_reception_hospital_effect();
      else goto_reception("", 0);
      return;
    }
    s->room->home_release();
  };
}

void TreatmentRoomScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  is_loaded = true;
  // Started on its own (a scripted check), the room still needs the HUD's dialogs.
  if (!home_lib_interface::main_interface()) {
    if (auto hud = home_lib_interface::new_interface(Json{{"current_scene", name()}})) hud->is_visible = false;
  }
  home_lib_interface::enable_interface(true);
  utils::logScreen(name());
}

// Cleans up in two steps: the particles and the room go as hiding begins, and the scene itself is
// removed once it has ended.
void TreatmentRoomScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    lib_particles::clean_up();
    if (room) {
      room->destroy();
      room.reset();
    }
    is_loaded = false;
    return;
  }
  if (auto* composer = globals().composer) {
    const std::string me = name();
    // The removal is posted because the manager is still inside this hide call. Only the composer
    // and a copy of the name are captured, as the scene may be gone by then, and a scene that has
    // become current again is left alone.
    rt().post_to_main([composer, me] {
      if (composer->current_name() != me) composer->remove_scene(me);
    });
  }
}

// After a normal hide the room is already released and nothing is left to do. This covers a scene
// destroyed without being hidden.
void TreatmentRoomScene::destroy(const engine::scene::SceneEvent&) {
  if (room) {
    room->destroy();
    room.reset();
  }
}

// ---- the overlay ----

TreatmentOverlay::TreatmentOverlay(const PairParams& p) : pair(p) {}

bool TreatmentOverlay::is_cured() const { return scene && scene->is_cured; }

double TreatmentOverlay::background_width() const { return lib_dimensions::W(); }

// The order matters to the hooks. build_game runs before the top strip and the bar exist, so it
// must not touch ui_bg or progress_bar; after_build may use both. The bar takes its y from ui_bg,
// so the strip has to come before it.
void TreatmentOverlay::build() {
  for (const std::string& l : layer_names()) add_layer(l)->name = l;
  layers[ui_layer()]->props["isPressed"] = false;
  build_cover();
  auto bg = std::make_shared<Image>(background_image(), background_width(), 360);
  bg->name = "background";
  bg->x = lib_dimensions::center_x();
  bg->y = lib_dimensions::center_y();
  layers[background_layer()]->insert(bg);
  items["background"] = bg;
  build_game();
  osd::init();
  init_end_particles();
  add_top_strip(*this, layers[ui_layer()], guard([this] { home_release(); }));
  progress_bar = new_progress_bar();
  progress_bar->x = lib_dimensions::center_x();
  progress_bar->y = items["ui_bg"]->y;
  layers[ui_layer()]->insert(progress_bar);
  items["progress_bar"] = progress_bar;
  // The bar stays on the top strip, by the view's top edge.
  window_edges::keep(shared_from_this(), window_edges::Objects({progress_bar}));
  // The background and a white sheet stay centred on the view of a window of another shape,
  // as large as they are made for it.
  window_edges::follow(shared_from_this(), [this] {
    if (auto it = items.find("background"); it != items.end()) {
      it->second->set_width(background_width());
      it->second->x = lib_dimensions::center_x();
      it->second->y = lib_dimensions::center_y();
    }
    if (auto it = items.find("end_overlay"); it != items.end()) {
      it->second->set_width(lib_dimensions::W());
      it->second->set_height(lib_dimensions::H());
      it->second->x = lib_dimensions::center_x();
      it->second->y = lib_dimensions::center_y();
    }
  });
  after_build();
}

// The particle type is set up only if the shared kit lacks it. The emitter is made anew each time,
// because it is bound to this overlay's own layer and an older one would point to another.
void TreatmentOverlay::init_end_particles(double delay_ms) {
  const Json& s = section(frame(), "end_sparkles");
  auto& kit = lib_particles::particles();
  const std::string type = utils::text_field(s, "type", "ShineEnd");
  const std::string emitter = utils::text_field(s, "emitter", "SparkleEmmiter");
  if (!kit.has_type(type)) {
    kit.create_type(type);
    for (const auto& [k, v] : section(s, "settings").items()) kit.set(type, k, v);
  }
  if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
  kit.create_emitter(emitter, lib_dimensions::center_x(), lib_dimensions::center_y());
  kit.set_group(emitter, layers[ui_layer()]);
  kit.attach(emitter, type, num(s, "rate", 150), num(s, "duration", 300), delay_ms);
}

void TreatmentOverlay::start_end_particles() {
  const Json& s = section(frame(), "end_sparkles");
  auto& kit = lib_particles::particles();
  const std::string emitter = utils::text_field(s, "emitter", "SparkleEmmiter");
  // Makes the emitter again if it is no longer in the kit, so the start below has one to run.
  if (!kit.has_emitter(emitter)) init_end_particles();
  kit.start(emitter);
}

// Reaching 1 ends the game, but only after the fill has finished growing on the screen.
void TreatmentOverlay::increase_progress(double ratio) {
  if (!progress_bar) return;
  progress_bar->tween_progress(ratio, guard([this, ratio] {
    if (ratio >= 1) bounce_progress_bar();
  }));
}

void TreatmentOverlay::bounce_progress_bar() {
  // Only the first full bar counts. Marking the scene cured here, before the ending plays, makes
  // the home button do nothing from now on.
  if (!scene || scene->is_cured) return;
  scene->is_cured = true;
  const Json& b = section(section(frame(), "progress_bar"), "end_bounce");
  ui_effects::BounceParams p;
  p.name = "bounce";
  p.times = b.value("times", std::vector<double>{100, 100, 100, 100});
  p.scales = b.value("scales", std::vector<double>{1.1, 0.95, 1.12, 1});
  ui_effects::bounce(progress_bar, p);
  // An overlay that ends through its bar needs a layer called "middle" in layer_names(), since the
  // white sheet is inserted there.
  end_sequence("middle", false);
}

// Starts two timers side by side: one for the sound, sparkles and white sheet, one for the
// closing. With cured_on_close the scene is marked cured only at the very end, so until then
// is_cured() stays false and the home button still answers.
void TreatmentOverlay::end_sequence(const std::string& sheet_layer, bool cured_on_close) {
  timers.set("end_sparkles", lib_object::timers().after(pair.sparkles_ms, guard([this, sheet_layer](const engine::TimerEvent&) {
                                                         timers.erase("end_sparkles");
                                                         if (!pair.success_sound.empty()) rooms::play(pair.success_sound);
                                                         start_end_particles();
                                                         destroy_item("end_overlay");
                                                         auto sheet = new_white_sheet(0);
                                                         layers[sheet_layer]->insert(sheet);
                                                         items["end_overlay"] = sheet;
                                                         transitions.set("end_overlay", move(sheet, {{"alpha", 1}}, pair.fade_ms, "",
                                                                                             nullptr, pair.fade_delay));
                                                       })));
  utils::log_error_data({pair.trail_overlay + "hide overlay timer"});
  timers.set("hide_overlay", lib_object::timers().after(pair.close_ms, guard([this, cured_on_close](const engine::TimerEvent&) {
                                                         timers.erase("hide_overlay");
                                                         utils::log_error_data({pair.trail_overlay + "hide overlay"});
                                                         // Must come before hide_overlay, because the scene's
                                                         // hide reads the flag to decide whether to call the
                                                         // room back.
                                                         if (cured_on_close && scene) scene->is_cured = true;
                                                         // Another overlay, or none, may be up by now, so
                                                         // only this pair's own overlay is hidden.
                                                         if (auto* c = globals().composer; c && c->overlay_name() == pair.overlay_scene)
                                                           c->hide_overlay("", 0);
                                                       })));
}

void TreatmentOverlay::home_release() {
  if (is_cured()) return;  // the ending runs: leaving now would also call the room back
  auto& flag = layers[ui_layer()]->props;
  if (flag.value("isPressed", false)) return;
  flag["isPressed"] = true;
  rooms::play("button_sound");
  bounce_home_button(*this, [this] {
    // Checked again because the cure can come during the bounce, after the first check has passed.
    if (is_cured()) return;  // the flag stays set: the button is done for this overlay
    auto& hud = home_lib_interface::main_interface();
    if (!hud) {
      layers[ui_layer()]->props["isPressed"] = false;
      return;
    }
    hud->show_want_to_exit_dialog(true, guard([this](bool yes) {
      exit_dialog_.reset();
      if (!yes) {
        layers[ui_layer()]->props["isPressed"] = false;
        return;
      }
      utils::log_error_data({pair.trail_overlay + "exit to reception"});
      utils::logEvent("hospital_minigame_exited", Json{{"scene_name", pair.overlay_scene}});
      on_exit_confirmed();
      goto_reception_hospital_effect();
    }), false, false);
    // Remembers which popup is the question, so that closing the overlay can tell it from any
    // other popup.
    exit_dialog_ = hud->popup();
  });
}

void TreatmentOverlay::close_exit_dialog() {
  // The handle is copied and cleared before the popup is destroyed, since destroying it may run
  // the answer callback, which resets the same handle. A popup that is not this overlay's question
  // is left up.
  auto open = exit_dialog_.lock();
  exit_dialog_.reset();
  auto& hud = home_lib_interface::main_interface();
  if (open && hud && hud->popup() == open) hud->destroy_popup(true);
}

void TreatmentOverlay::destroy() {
  // With the scene cleared, is_cured() reads false and bounce_progress_bar does nothing.
  scene = nullptr;
  osd::destroy();
  LibObject::destroy();
}

// ---- the overlay scene ----

TreatmentOverlayScene::TreatmentOverlayScene(const PairParams& p, Maker make) : pair(p), make_(std::move(make)) {}

void TreatmentOverlayScene::create(const engine::scene::SceneEvent&) {
  utils::log_error_data({pair.trail_overlay + "create scene"});
  // The world is started, with its gravity and scale, before the object is built, so bodies made
  // in build find it ready.
  if (pair.physics) {
    auto& w = world();
    w.start();
    w.set_gravity(pair.gravity_x, pair.gravity_y);
    w.set_scale(pair.units_per_metre);
  }
  lib_particles::particles();
  if (object) object->destroy();
  object = make_();
  object->scene = this;
  // The object is in the view before it is built, the other way round from the room scene.
  view()->insert(object);
  object->build();
  // The treatment's pictures (the creatures it makes later among them) are read while the
  // scene comes in, not at the frame that first draws each.
  images = minigame_scene::folder_images("images/hospital/" + pair.overlay_scene + "/");
  // is_loaded is false before the scene is shown and after hiding begins, so a back press at
  // either time does nothing.
  onBackButtonPressed = [this] {
    if (is_loaded && object) object->home_release();
  };
}

void TreatmentOverlayScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  is_loaded = true;
  if (object) object->shown();
}

// Hiding works in two phases. The object is released in the first, while is_cured, on_cured and
// hand_back live on the scene and are read in the second.
void TreatmentOverlayScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    lib_particles::clean_up();
    if (object) {
      // The question is closed while the object still exists, because the object holds the handle
      // to it.
      object->close_exit_dialog();
      object->destroy();
      object.reset();
    }
    is_loaded = false;
    return;
  }
  // The manager removes a hidden overlay; the room hears of a cure once.
  if (!is_cured) return;
  if (on_cured) {
    // Moved out and cleared before the call, so the callback cannot run a second time, even if it
    // leads back here. When one is set, it takes the place of the call to the room.
    auto call = std::move(on_cured);
    on_cured = nullptr;
    call();
    return;
  }
  auto* c = globals().composer;
  if (auto* room = c ? dynamic_cast<TreatmentRoomScene*>(c->get_scene(pair.room_scene)) : nullptr; room && room->back_from_closeup) {
    // Passes the treatment's result to the room first, so that back_from_closeup and the care
    // after it can use it.
    if (hand_back) hand_back(*room);
    room->back_from_closeup();
  }
}

void TreatmentOverlayScene::destroy(const engine::scene::SceneEvent&) {
  if (object) {
    object->destroy();
    object.reset();
  }
  // The world stops only after the object is gone, and only for a pair that started it.
  if (pair.physics) world().stop();
}

}  // namespace game::hospital
