/*
 * Builds the spa scene in which a magnifying glass is dragged to the pet's nose, with positions,
 * sizes and times read from a data table that has a fallback for each number. Bringing the glass
 * close starts a fixed chain: the glass glides onto the nose, the room zooms in while a white
 * cover fades up, and a modal overlay opens. When the overlay hands control back,
 * back_from_closeup() fades the cover, plays an ending clip on the pet and leaves through
 * finish(). Paper sheets are a side path: each is torn off into the finger, then swapped for a
 * falling paper ball on release. The room's item map ties these steps together by name, and
 * delayed callbacks hold weak pointers so that they do nothing once the room is gone.
 */
#include "game/spa/spa_nose.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/hospital_treatment.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/painting.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/spa/reception_props.hpp"
#include "game/spa/spa_nose_minigame.hpp"
#include "game/spa/spa_nose_props.hpp"
#include "game/state/lib_stats.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
namespace inv = home_lib_inventory;

namespace {
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
double at(const Json& j, const char* k, std::size_t i, double f) { return utils::number_at(j, k, i, f); }
// Falls back to a static empty object, so the returned reference stays valid and each lookup on it
// yields its own default.
const Json& room_table() {
  static const Json empty = Json::object();
  const Json& d = nose_data();
  return d.contains("room") ? d["room"] : empty;
}
// A section that is missing or not an object reads as empty, so callers can ask for numbers
// without checking first.
const Json& sec(const char* k) {
  static const Json empty = Json::object();
  const Json& r = room_table();
  return r.contains(k) && r[k].is_object() ? r[k] : empty;
}
}  // namespace

const Json& nose_data() { return data_table("data/spa/nose.json", "SPA_NOSE"); }

lib_object::NodePtr spa_picture(engine::display::Group& into, const std::string& name, const std::string& file, double w, double h,
                                double x, double y) {
  auto img = std::make_shared<engine::display::Image>(file, w, h);
  img->name = name;
  img->x = x;
  img->y = y;
  into.insert(img);
  return img;
}

// Goes through content coordinates, so the two nodes need no common parent and may be scaled or
// moved differently.
std::pair<double, double> point_in(const engine::display::Node& from, double x, double y, const engine::display::Node& to) {
  double cx = 0, cy = 0, lx = 0, ly = 0;
  from.local_to_content(x, y, cx, cy);
  to.content_to_local(cx, cy, lx, ly);
  return {lx, ly};
}

// ---- the room ----

std::shared_ptr<lib_character::Character> NoseRoom::pet() const {
  // Null when the item is absent or is no Character; callers must check.
  auto it = items.find("character");
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<lib_character::Character>(it->second);
}

// The nose is stored as an offset from the pet's feet position, so moving the pet in the table
// moves the target too. With the defaults it is (220 + 35, 290 - 117) = (255, 173).
std::pair<double, double> NoseRoom::nose_point() const {
  const Json& r = room_table();
  return {at(r, "pet", 0, 220) + at(r, "nose_point", 0, 35), at(r, "pet", 1, 290) + at(r, "nose_point", 1, -117)};
}

void NoseRoom::free_eyes() const {
  if (auto p = pet()) {
    p->set_eyes_target(nullptr);
    p->reset_eyes();
  }
}

bool NoseRoom::near_nose(double x, double y) const {
  const auto [nx, ny] = nose_point();
  // Strictly inside the radius: with the nose at (255, 173) and a snap of 50, the point (285, 213)
  // is exactly 50 away and does not count.
  return std::hypot(x - nx, y - ny) < num(sec("magnifier"), "snap", 50);
}

// Runs the whole approach to the close-up: glide, then zoom and cover together, then the overlay.
// Magnifier::touch sets snapped before calling this, so no further touch can disturb the glide.
void NoseRoom::snap_magnifier() {
  auto it = items.find("magnifier");
  if (it == items.end()) return;
  auto glass = std::static_pointer_cast<Magnifier>(it->second);
  const Json& m = sec("magnifier");
  const auto [nx, ny] = nose_point();
  std::weak_ptr<NoseRoom> w = std::static_pointer_cast<NoseRoom>(shared_from_this());
  // The section is captured by copy, so the later steps do not depend on the reference taken here.
  chain(*glass, "glide", glass, {{{{"x", nx}, {"y", ny}}, num(m, "glide_ms", 250), ""}}, [w, nx, ny, m] {
    auto s = w.lock();
    if (!s || s->destroyed()) return;
    rooms::play("stomach_transition");
    const double zoom = num(m, "zoom", 1.65);
    // Scaling moves the nose to zoom * nx from the room's origin, so the room is shifted by that
    // much less than the centre to bring the nose to the middle. With nx 255 and zoom 1.65 the
    // room's x becomes the centre minus 420.75.
    s->transitions.set("transition", lib_object::tweens().to(s, {{"xScale", zoom}, {"yScale", zoom},
                                                                 {"x", lib_dimensions::center_x() - zoom * nx},
                                                                 {"y", lib_dimensions::center_y() - zoom * ny}},
                                                             engine::tween::Params(num(m, "zoom_ms", 500))));
    auto cover = std::make_shared<engine::display::Rect>(lib_dimensions::W() + 4, lib_dimensions::H() + 4);
    cover->name = "end_overlay";
    cover->fill = {1, 1, 1, 1};
    cover->x = lib_dimensions::center_x();
    cover->y = lib_dimensions::center_y();
    cover->alpha = 0;
    s->insert(cover);
    // Kept under this name because back_from_closeup() looks it up to fade it out again.
    s->items["end_overlay"] = cover;
    const double from = num(m, "cover_from_ms", 200), to = num(m, "cover_to_ms", 700);
    // The table gives start and end times, the tween wants a delay and a length: 200 and 700
    // become a 500 ms fade after 200 ms. With the default zoom of 500 ms the cover is thus full
    // 200 ms after the zoom ends.
    engine::tween::Params p(to - from);
    p.delay = from;
    p.on_complete = [w] {
      auto r = w.lock();
      if (!r || r->destroyed()) return;
      // Opened on the next frame, never from inside the tween's own completion.
      r->timers.set("change_scene", lib_object::timers().after(0, [w](const engine::TimerEvent&) {
        auto q = w.lock();
        if (!q || q->destroyed()) return;
        // Paired with start_runtime() in back_from_closeup().
        if (auto pet = q->pet()) pet->stop_runtime();
        utils::log_error_data({"nose - show minigame overlay"});
        engine::scene::OverlayOptions o;
        o.is_modal = true;
        if (auto* c = globals().composer) c->show_overlay("spa_nose_minigame", o);
        if (q->items.count("magnifier")) q->items["magnifier"]->is_visible = false;
        // The cover is opaque by now, so the jump back to normal size does not show. The zoom is
        // cancelled first, since its length comes from the table and a tween still running would
        // overwrite the reset.
        q->cancel_transition("transition");
        q->x_scale = q->y_scale = 1;
        q->x = q->y = 0;
      }));
    };
    s->transitions.set("cover", lib_object::tweens().to(cover, {{"alpha", 1}}, p));
  });
}

// Creates a sheet at the given point and hands it the touch that is already under way, so one
// gesture both tears it off and drags it.
void NoseRoom::tear_sheet(double x, double y, const TouchEvent& e) {
  auto sheet = std::make_shared<PaperSheet>();
  const Json& pb = nose_data()["props"].value("paper_box", Json::object());
  const std::string key = "paper_towel_" + std::to_string(static_cast<long long>(std::llround(rt().time_ms())));
  sheet->name = key;
  sheet->room = std::static_pointer_cast<NoseRoom>(shared_from_this());
  auto img = std::make_shared<engine::display::Image>("images/spa/nose/paper.png", num(pb, "sheet_w", 26), num(pb, "sheet_h", 26));
  // Anchored at its lower edge, so the sheet's position is the bottom of the paper; drop_sheet()
  // relies on this.
  img->anchor_y = 1;
  sheet->insert(img);
  sheet->x = x;
  sheet->y = y;
  layers["front"]->insert(sheet);
  items[key] = sheet;
  // The listener lives in the sheet, so a strong pointer here would make the sheet own itself and
  // never be freed.
  std::weak_ptr<PaperSheet> ws = sheet;
  sheet->add_touch_listener([ws](const TouchEvent& t) {
    auto s = ws.lock();
    return s ? s->touch(t) : true;
  });
  // The event may arrive in another phase. It is replayed as a beginning so that the sheet takes
  // the focus and records its grab offset.
  TouchEvent began = e;
  began.phase = TouchPhase::began;
  sheet->touch(began);
}

bool PaperSheet::touch(const TouchEvent& e) {
  auto r = room.lock();
  if (!r || destroyed()) return true;
  double lx = 0, ly = 0;
  if (parent()) parent()->content_to_local(e.x, e.y, lx, ly);
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    // Keeps the grabbed spot under the finger: a sheet at x 100 touched at 104 stores 4, and a
    // move to 150 puts it at 146.
    offset_x = lx - x;
    offset_y = ly - y;
    if (auto p = r->pet()) p->set_eyes_target(shared_from_this());
    rooms::play("tissue_tearoff");
    return true;
  }
  if (e.phase == TouchPhase::moved) {
    x = lx - offset_x;
    y = ly - offset_y;
    return true;
  }
  // Whatever is neither a beginning nor a move ends the drag, a cancelled touch included. The
  // focus goes first because drop_sheet() destroys this sheet.
  release_focus(e.id);
  rooms::play("tissue_drop");
  r->free_eyes();
  r->drop_sheet(name);
  return true;
}

void NoseRoom::drop_sheet(const std::string& key) {
  auto it = items.find(key);
  if (it == items.end()) return;
  // This copy of the pointer keeps the sheet alive through destroy_item(): the key passed in by
  // PaperSheet::touch is a reference to the sheet's own name.
  auto sheet = it->second;
  const Json& tr = nose_data()["props"].value("trash", Json::object());
  // The running number gives each ball its own item and transition key, so several can fall at
  // once without cancelling one another.
  ++trash_cnt;
  const std::string ball_key = "trash_" + std::to_string(trash_cnt);
  auto ball = std::make_shared<engine::display::Image>(utils::text_field(tr, "image", "images/home/trash/trash6.png"),
                                                       num(tr, "w", 18), num(tr, "h", 18));
  ball->name = ball_key;
  ball->x = sheet->x;
  // The sheet hangs above its position, so half its height up is its middle, where the ball takes
  // over.
  ball->y = sheet->y - sheet->height() / 2;
  // A sheet's height below the view's lower edge, so the ball is out of sight before it is
  // removed.
  const double end_y = lib_dimensions::max_y() + sheet->height();
  destroy_item(key);
  layers["front"]->insert(ball);
  items[ball_key] = ball;
  // The time grows with the distance, so balls dropped high and low fall at a similar pace: 200
  // units take 0.8 * 200 + 150 = 310 ms.
  engine::tween::Params p(num(tr, "ms_per_unit", 0.8) * std::abs(end_y - ball->y) + num(tr, "extra_ms", 150), "inSine");
  std::weak_ptr<NoseRoom> w = std::static_pointer_cast<NoseRoom>(shared_from_this());
  p.on_complete = [w, ball_key] {
    if (auto s = w.lock(); s && !s->destroyed()) s->destroy_item(ball_key);
  };
  transitions.set("remove_from_screen_" + ball_key, lib_object::tweens().to(ball, {{"y", end_y}}, p));
}

// ---- the magnifying glass ----

bool Magnifier::touch(const TouchEvent& e) {
  // Once snapped, the glass swallows touches without acting on them, leaving its movement to
  // snap_magnifier().
  auto r = room.lock();
  if (!r || snapped) return true;
  double lx = 0, ly = 0;
  if (parent()) parent()->content_to_local(e.x, e.y, lx, ly);
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    held = true;
    cancel_transition("glide");
    // Recorded on the first grab only. Catching the glass while it glides back must not turn that
    // halfway point into its resting place.
    if (!home) home = std::make_pair(x, y);
    offset_x = lx - x;
    offset_y = ly - y;
    rooms::play("hand_lens_pickup");
    return true;
  }
  // Ignores moves and releases that were not preceded by a grab.
  if (!held) return true;
  if (e.phase == TouchPhase::moved) {
    x = lx - offset_x;
    y = ly - offset_y;
    if (r->near_nose(x, y)) {
      // The glass keeps the touch: the close-up frees it once it is shown.
      snapped = true;
      held = false;
      r->snap_magnifier();
    }
    return true;
  }
  release_focus(e.id);
  held = false;
  if (home) chain(*this, "glide", shared_from_this(), {{{{"x", home->first}, {"y", home->second}}, num(sec("magnifier"), "glide_ms", 250), ""}});
  r->free_eyes();
  rooms::play("hand_lens_drop");
  return true;
}

static std::shared_ptr<Magnifier> new_magnifier(const std::shared_ptr<NoseRoom>& room) {
  const Json& m = sec("magnifier");
  auto g = std::make_shared<Magnifier>();
  g->name = "magnifier";
  g->room = room;
  auto img = std::make_shared<engine::display::Image>("images/spa/nose/" + utils::text_field(m, "image", "magnifier_small.png"),
                                                      num(m, "w", 56), num(m, "h", 110));
  // Puts the glass's own position at the lens rather than the middle of the picture, 33 units down
  // for a height of 110. The distance to the nose is therefore measured from the lens, and the
  // tilt turns around it.
  img->anchor_y = num(m, "lens", 0.3);
  g->insert(img);
  g->rotation = num(m, "tilt", -40);
  std::weak_ptr<Magnifier> w = g;
  // It waits by the view's lower right corner, also after the window takes another shape; one in
  // the finger or at the pet stays, and one gliding back turns to the new place.
  auto wait = [w] {
    auto s = w.lock();
    if (!s) return;
    const Json& m = sec("magnifier");
    const double x = lib_dimensions::max_x() - num(m, "from_right", 100), y = lib_dimensions::max_y() - num(m, "from_bottom", 100);
    if (s->held || s->snapped) {
      // The glass itself is left alone, but a later release must glide to the corner of the new
      // window shape.
      if (s->home) s->home = std::make_pair(x, y);
      return;
    }
    // A glide still running would pull the glass back to the old corner after it is placed here.
    s->cancel_transition("glide");
    s->x = x, s->y = y;
    if (s->home) s->home = std::make_pair(x, y);
  };
  // Called once by hand for the first placement; after that the window's changes trigger it.
  wait();
  window_edges::follow(g, wait);
  g->add_touch_listener([w](const TouchEvent& e) {
    auto s = w.lock();
    return s ? s->touch(e) : true;
  });
  return g;
}

// ---- the scene ----

SpaNose::SpaNose() : SpaScene("spa_nose") {}

// Picks the robe the pet wears here, or nothing when its own costume already is one from the
// range. With the range 34 to 36, a pet in 35 keeps its clothes.
std::optional<int> SpaNose::choose_robe() {
  const Json& r = room_table();
  const int lo = static_cast<int>(num(r, "robe_min", 34)), hi = static_cast<int>(num(r, "robe_max", 36));
  if (const Json* own = lib_stats::get_character_data("costume"); own && own->is_number()) {
    const int c = static_cast<int>(own->get<double>());
    if (c >= lo && c <= hi) return std::nullopt;
  }
  auto* composer = globals().composer;
  Json id = composer ? composer->get_variable("spa_dress_id") : Json();
  const bool valid = id.is_number() && id.get<double>() >= lo && id.get<double>() <= hi;
  // A stored robe is kept only when arriving from a scene whose name starts with "spa", so the pet
  // does not change between spa rooms. Coming from elsewhere, or with a missing or out-of-range
  // id, a new one is drawn and stored for the next room.
  if (!valid || previous_scene(scene_id).rfind("spa", 0) != 0) {
    id = static_cast<int>(rt().random()(lo, hi));
    if (composer) composer->set_variable("spa_dress_id", id);
  }
  return static_cast<int>(id.get<double>());
}

// Creates the layers first, since the decor, props, glass, pet and home button are all inserted
// into them.
lib_object::ObjectPtr SpaNose::construct() {
  print("New spa nose");
  auto room = std::make_shared<NoseRoom>();
  room->name = "spa_nose";
  const Json& r = room_table();
  add_named_layers(*room, r);
  // Only a positive channel is remembered, so the cleanup in on_destroy has nothing to stop when
  // the sound did not start.
  if (const int ch = rooms::play("nose_bg_sound", -1); ch > 0) room->ambient_channel = ch;
  // The fixed decor.
  for (const Json& d : r.value("decor", Json::array())) {
    const std::string layer = utils::text_field(d, "layer", "back");
    auto img = std::make_shared<engine::display::Image>("images/spa/nose/" + utils::text_field(d, "image"), num(d, "w", 10), num(d, "h", 10));
    img->name = utils::text_field(d, "key");
    img->x = num(d, "x", 0);
    img->y = num(d, "y", 0);
    if (d.value("mirror", false)) img->x_scale = -1;
    // An unknown layer name in the table falls back to "back", where indexing the map directly
    // would give an empty entry.
    room->layers[room->layers.count(layer) ? layer : "back"]->insert(img);
    room->items[img->name] = img;
  }
  // The wall picture.
  std::weak_ptr<NoseRoom> wr = room;
  const Json& pt = sec("painting");
  auto painting = inv::new_painting(Json{{"def", inv::def_list("spa")}, {"def_name", "decorations"}, {"id", num(pt, "id", 1)},
                                         {"x", num(pt, "x", 318)}, {"y", num(pt, "y", 62)}, {"kind", "spa"}},
                                    room->layers["back"].get(), [wr](double) {
                                      if (auto s = wr.lock()) s->free_eyes();
                                    });
  if (painting) {
    painting->name = "poster";
    room->items["poster"] = painting;
  }
  // The props, in their order.
  add_nose_props(room);
  room->items["magnifier"] = new_magnifier(room);
  room->layers["front"]->insert(room->items["magnifier"]);
  // The pet.
  lib_stats::wake_up_character();
  lib_character::Options o;
  o.follow_eyes = true;
  o.char_touch = false;
  o.char_flip = false;
  o.speech_group = room->layers["interface"];
  o.is_dirty = false;
  o.cant_walk = true;
  o.cant_talk = true;
  // Without a chosen robe no custom clothes are passed, which leaves the pet in its own costume.
  if (auto robe = choose_robe()) o.custom_clothes = Json{{"costume", *robe}};
  auto pet = lib_character::new_character(o);
  pet->name = "character";
  pet->x = at(r, "pet", 0, 220);
  pet->y = at(r, "pet", 1, 290);
  pet->current_state = "floor";
  room->layers["character"]->insert(pet);
  room->items["character"] = pet;
  // The room holds this callback, so it captures a weak pointer to avoid keeping itself alive.
  room->on_destroy = [wr] {
    auto s = wr.lock();
    if (!s) return;
    if (s->ambient_channel) rooms::stop_channel(*s->ambient_channel);
    s->ambient_channel.reset();
  };
  scene_object = room;
  add_home_button(home_button_x(), home_button_y(), room->layers["interface"]);
  return room;
}

void SpaNose::confirm_extras() {
  utils::log_error_data({"nose - button - go to reception"});
  utils::logEvent("spa_minigame_exited", Json{{"scene_name", scene_id}});
}

// Undoes the state left by snap_magnifier(): the pet runs again, its eyes are released and the
// cover fades while the ending clip starts. The runtime is restarted before the clip is played on
// the pet.
void SpaNose::back_from_closeup() {
  auto r = room();
  if (!r || r->destroyed()) return;
  utils::log_error_data({"nose - back from minigame"});
  if (auto p = r->pet()) {
    p->start_runtime();
    r->free_eyes();
  }
  const Json& b = sec("back");
  if (r->items.count("end_overlay"))
    r->transitions.set("cover", lib_object::tweens().to(r->items["end_overlay"], {{"alpha", 0}}, engine::tween::Params(num(b, "fade_ms", 500))));
  std::weak_ptr<NoseRoom> w = r;
  // One of the numbered variants of the ending is drawn at random, 1 to 4 by default.
  Json e{{"action", "dr_nose_end"},
         {"animation", {{"anim_name", "dr_nose_end"}, {"id", rt().random()(1, static_cast<long long>(num(b, "variants", 4)))}, {"to_setup", true}}}};
  // The frame's finished path waits its 250 ms and checks the home button itself; a clip that
  // never ends does not hold it back for good.
  hospital::play_clip_bounded(*r, "clip_bound", r->pet(), e, [this, w](bool) {
    // The flag passed in is ignored: the scene finishes however the clip ended, as long as the
    // room still exists.
    if (auto s = w.lock(); s && !s->destroyed()) finish();
  });
}

void SpaNose::finish() {
  finished_path("nose - anim callback - go to reception", utils::text_field(sec("back"), "icon"));
}

// Registers the close-up together with the room, because snap_magnifier() opens it by name. The
// check keeps a repeated call from registering the room twice.
void register_nose(engine::scene::SceneManager& composer) {
  if (!composer.has_scene("spa_nose")) composer.register_scene("spa_nose", [] { return std::make_shared<SpaNose>(); });
  register_nose_minigame(composer);
}

}  // namespace game::spa
