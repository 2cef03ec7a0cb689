/*
 * Runs the gallery room: wall, floor, a door to the land, framed paintings and a rope fence. A
 * touch on a painting opens the drawing overlay for its slot; back_from_drawing later undoes what
 * open_drawing hid or stopped, reads the saved list again and swaps that one picture.
 * gallery_snapshots gives the frames their picture versions, id remembers the slot being drawn,
 * and drawing_open decides who receives the back key. The list has to be read before the room is
 * built, because the frames choose their pictures while they are constructed.
 */
#include "game/leisure/home_gallery.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/rooms/door.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/structure.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_gallery {

namespace inv = home_lib_inventory;
namespace files = gallery_files;
using home_gallery_drawing::def;
using home_gallery_drawing::docs;
using home_gallery_drawing::image;
using home_gallery_drawing::rgb;
using engine::TouchPhase;
using engine::display::Color;
using engine::display::Image;
using engine::display::Rect;
using Json = nlohmann::json;

namespace {
double cw() { return rt().screen().content_width(); }
const std::string kGallery = "images/home/gallery/";
}  // namespace

// Slots count from 1, the table rows from 0. Sizes scale with s: at s = 100 the coloured square is
// 140 wide and the white one 120, leaving a border of 10 on each side. The two squares must go in
// before update(), which puts the picture at index 2.
GalleryFrame::GalleryFrame(int slot, const files::SnapshotList& list) : id(slot) {
  const Json& row = def()["paintings"][std::size_t(slot - 1)];
  const double s = row["s"].get<double>();
  name = "painting_" + std::to_string(slot);
  x = row["x"].get<double>();
  y = row["y"].get<double>();
  auto square = std::make_shared<Rect>(1.4 * s, 1.4 * s);
  square->fill = rgb(row["colour"]);
  insert(square);
  auto white = std::make_shared<Rect>(1.2 * s, 1.2 * s);
  white->fill = Color{1, 1, 1, 1};
  insert(white);
  update(list);
  // Slots 3 and 4 carry the sign at the right, the others at the left: at s = 100 that is x = 62
  // or -62.
  const double sign_x = (slot == 3 || slot == 4) ? 0.7 * s - 8 : -(0.7 * s - 8);
  image(kGallery + "gallery_sign.png", 16, 12, this, sign_x, 0.7 * s + 12 + (100 - s) / 250, "sign");
  auto frame = image(kGallery + "gallery_frame.png", 1.82 * s, 2.03 * s, this, 0.012 * s, -0.105 * s, "frame");
  frame->alpha = 0.75;
}

// Swaps the picture without touching the rest of the frame. A saved drawing is shown when its
// version is above 0 and its file exists; otherwise the slot's default tree picture stands in. The
// error code keeps a failed file check from throwing, so it too ends in the default.
void GalleryFrame::update(const files::SnapshotList& list) {
  destroy_item("picture");
  const Json& row = def()["paintings"][std::size_t(id - 1)];
  const double s = row["s"].get<double>();
  const int v = list.versions[std::size_t(id - 1)];
  std::error_code ec;
  std::shared_ptr<Image> pic;
  const auto file = docs() / files::picture_name(id, v);
  if (v > 0 && std::filesystem::is_regular_file(file, ec)) {
    pic = std::make_shared<Image>(file.string(), 1.2 * s, 1.2 * s);
  } else {
    // Default sizes are scaled by s / 250, so a base width of 250 becomes 100 at s = 100.
    const Json& base = def()["frame_pictures"][std::size_t(id - 1)];
    pic = std::make_shared<Image>("images/outside/tree_" + std::to_string(id) + ".png", base[0].get<double>() * s / 250,
                                  base[1].get<double>() * s / 250);
    pic->y = 0.11 * s;
  }
  pic->name = "picture";
  // Index 2 is just above the two squares, so a picture replaced later still lies under the sign
  // and the frame.
  insert(2, pic);
  items["picture"] = pic;
}

HomeGallery::HomeGallery() : LeisureRoom(inv::RoomParams{"gallery", 1141, -170.5, 650.5}) {}

void HomeGallery::create(const engine::scene::SceneEvent&) {
  gallery_snapshots = files::read_list(docs());
  // Taken here and not in the constructor, where no shared pointer owns the scene yet and the weak
  // pointer would be empty. The callbacks hold it weakly so that they don't keep the scene alive.
  std::weak_ptr<HomeGallery> self = weak_from_this();
  open_room(nullptr, [self] {
    if (auto s = self.lock()) files::write_list(docs(), s->gallery_snapshots);
  });
  onBackButtonPressed = [self] {
    auto s = self.lock();
    if (!s) return;
    // While the overlay is open the back key is handed on as an event, so the room itself isn't
    // left.
    if (s->drawing_open) {
      rt().bus().post("DrawingBackButton", Json::object());
      return;
    }
    s->back_key();
  };
  minigame_lib_ui::state().mng_bg_sound = "sol_bg_music";
  sounds::bgMusic("sol_bg_music");
}

void HomeGallery::build(inv::Room& r) {
  // The layers have to exist before the lines below dereference them by name.
  for (const char* l : {"back", "middle", "character", "front", "goodies", "trash", "table", "darkness", "interface"})
    r.add_layer(l)->name = l;
  const Json& record = inv::def_list("gallery");
  const Json set = Json{{"floor", record.value("floor", Json::array())}, {"wall", record.value("wall", Json::array())}};
  std::weak_ptr<HomeGallery> self = weak_from_this();
  auto& back = *r.layers["back"];
  auto& middle = *r.layers["middle"];
  inv::PropCallbacks floor_cb;
  // In friend mode the floor gets no touch callback, so a tap there doesn't send the pet walking.
  if (!r.friend_mode)
    floor_cb.touch_callback = [self](const engine::TouchEvent& e) {
      if (auto s = self.lock(); s && s->room) leisure_room::walk_on_floor(*s->room, e, constants::num("furniture_y", 265));
    };
  auto floor = inv::new_floor(Json{{"kind", "gallery"}, {"def", set}, {"def_name", "floor"}, {"id", 1}, {"width", 741},
                                   {"height", 100}, {"perspective_offset", 200}},
                              floor_cb);
  floor->name = "floor";
  floor->x = cw() / 2;
  floor->y = 340;
  back.insert(floor);
  r.items["floor"] = floor;
  auto wall = inv::new_wall(Json{{"kind", "gallery"}, {"def", set}, {"def_name", "wall"}, {"id", 1}, {"height", 253},
                                 {"width", 741}, {"perspective_offset", 200}, {"floor_height", 100}});
  wall->name = "wall";
  wall->x = cw() / 2;
  wall->y = -20;
  back.insert(wall);
  r.items["wall"] = wall;
  const Json doors = Json{{"doors", inv::def_list("doors")}};
  const Json& d = def()["door"];
  auto door = inv::new_door(Json{{"def", doors}, {"def_name", "doors"}, {"id", 1}, {"kind", "left"}, {"x", d["x"]}, {"y", d["y"]}},
                            &back, r.layers["front"].get(), leisure_room::door_to_land(r));
  door->name = "door_left";
  r.items["door_left"] = door;
  // Slots run from 1 to kSlots, so the paintings, the default pictures and the version list each
  // need at least that many entries.
  for (int slot = 1; slot <= files::kSlots; ++slot) {
    auto f = std::make_shared<GalleryFrame>(slot, gallery_snapshots);
    f->add_touch_listener([self, slot](const engine::TouchEvent& e) {
      if (auto s = self.lock(); s && e.phase == TouchPhase::began) s->open_drawing(slot);
      // Every phase is reported as handled, though the drawing opens on the first one alone.
      return true;
    });
    middle.insert(f);
    r.items[f->name] = f;
  }
  // The rope fence: posts on shadows, sagging ropes between them, a knot at each end.
  const Json& fence = def()["fence"];
  const int posts = fence["posts"].get<int>();
  const double x0 = fence["first_x"].get<double>(), step = fence["step"].get<double>();
  std::vector<engine::display::NodePtr> last_post;
  for (int i = 0; i < posts; ++i) {
    const double px = x0 + i * step;
    auto shadow = image("images/home/bedroom/desk/bedr_shadow_desk_6.png", 26, 6, &middle, px, fence["shadow_y"].get<double>());
    shadow->tint = Color{0, 0, 0, 1};
    shadow->alpha = 0.96;
    shadow->blend = engine::display::BlendMode::multiply;
    auto post = image(kGallery + "gallery_fence.png", 27, 79, &middle, px, fence["post_y"].get<double>(), "fence_post");
    if (i == posts - 1) last_post = {shadow, post};
    if (i < posts - 1) {
      // The rope loses cut from its height and moves up by half of it, so its top edge stays put
      // and only the sag varies: with cut = 10 it is 30 high and its centre is 5 higher.
      const double cut = double(rt().random()(1, 10));
      image(kGallery + "gallery_rope.png", 103, 40 - cut, &middle, px + 50, fence["rope_y"].get<double>() - cut / 2, "fence_rope");
    }
  }
  image(kGallery + "gallery_knot.png", 9, 9, &middle, fence["knot_x"].get<double>(), fence["knot_y"].get<double>(), "knot");
  auto knot2 = image(kGallery + "gallery_knot.png", 9, 9, nullptr, x0 + (posts - 1) * step + 3, fence["knot_y"].get<double>(), "knot");
  knot2->x_scale = -1;
  last_post.push_back(knot2);
  // Moves the last post to the bottom of the layer, behind the paintings and ropes. Going
  // backwards, each piece lands under the one before, which leaves shadow, post, knot from the
  // bottom up.
  for (auto it = last_post.rbegin(); it != last_post.rend(); ++it) {
    (*it)->remove_self();
    middle.insert(0, *it);
  }
}

// Does nothing while a drawing is already open, so a second touch can't stack another overlay or
// change id under the first.
void HomeGallery::open_drawing(int slot) {
  if (!room || drawing_open) return;
  id = slot;
  engine::scene::OverlayOptions o;
  o.effect = "fade";
  o.time = 400;
  o.params = Json{{"id", slot}};
  o.is_modal = true;
  if (globals().composer) globals().composer->show_overlay("home_gallery_drawing", o);
  if (auto& hud = home_lib_interface::main_interface()) hud->isVisible = false;
  if (auto p = room->character()) p->stop_runtime();
  drawing_open = true;
}

void HomeGallery::back_from_drawing() {
  if (!room) return;
  if (auto p = room->character()) {
    p->start_runtime();
    p->reset_eyes();
    rt().bus().post("stats_update", Json{{"action", "art_gallery"},
                                         {"animation", {{"anim_name", "art_gallery"}, {"id", rt().random()(1, 6)}, {"to_setup", true}}}});
  }
  if (auto& hud = home_lib_interface::main_interface()) hud->isVisible = true;
  // Read again before the frame is updated, since the drawing may have changed the saved versions.
  // This also renews the copy that the callback set in create() writes back.
  gallery_snapshots = files::read_list(docs());
  if (auto f = std::dynamic_pointer_cast<GalleryFrame>(room->items["painting_" + std::to_string(id)])) f->update(gallery_snapshots);
  drawing_open = false;
}

// The old pet and controls are removed first in either case, so show = false just clears them and
// a repeated true still leaves one pet. Nothing happens in tutorial mode or without a room.
void HomeGallery::add_scene_char(bool show, bool) {
  if (lib_stats::state().tutorial_mode || !room) return;
  room->destroy_item("character");
  room->destroy_item("controls");
  if (show) {
    lib_character::Options o;
    o.follow_eyes = true;
    o.char_touch = true;
    o.char_flip = true;
    o.animation_file = "gallery";
    o.speech_group = room->layers["interface"];
    // A friend's pet is never shown dirty here; otherwise the stored value must be a number equal
    // to 1.
    o.is_dirty = !room->friend_mode && [] {
      const Json* v = lib_stats::get_game_data("is_dirty");
      return v && v->is_number() && v->get<double>() == 1;
    }();
    std::weak_ptr<HomeGallery> self = weak_from_this();
    o.pickup_callback = [self]() -> Json {
      auto s = self.lock();
      return s && s->room ? rooms::carry_layer_switch(*s->room) : Json();
    };
    auto p = lib_character::new_character(o);
    p->name = "character";
    p->x = cw() / 2 + 10;
    p->original_y = constants::num("character_y", 305) + constants::num("y_safe_offset", -10);
    p->y = *p->original_y;
    p->current_state = "floor";
    p->current_room = "gallery";
    p->props["idx"] = "character";
    p->props["original_x"] = p->x;
    // The pet faces left (-1) after a negative scene direction and right otherwise; friend mode
    // reverses this, so -1 becomes 1.
    double facing = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    if (room->friend_mode) facing = -facing;
    p->set_char_flip(true, facing);
    // The same two limits are given to the room in the constructor; change them together.
    p->set_move_limits(-170.5, 650.5);
    room->layers["character"]->insert(p);
    room->items["character"] = p;
  }
  room->on_add_scene_char(show);
}

// Restarts the radio if the scene now current is in the list. Without a composer the name is empty
// and matches none.
void HomeGallery::destroy(const engine::scene::SceneEvent& e) {
  RoomScene::destroy(e);
  static const char* const kRadioScenes[] = {"home_tolvyland", "home_bedroom", "home_bathroom", "home_livingroom",
                                             "home_kitchen",   "home_school",  "home_gym"};
  const std::string now = globals().composer ? globals().composer->current_name() : "";
  for (const char* s : kRadioScenes)
    if (now == s) sounds::startRadioMusic(true);
}

void register_scenes(engine::scene::SceneManager& composer) {
  // The check keeps a repeated call from registering the gallery twice. The scene must be made as
  // a shared pointer, because its callbacks rely on weak_from_this().
  if (!composer.has_scene("home_gallery")) composer.register_scene("home_gallery", [] { return std::make_shared<HomeGallery>(); });
  home_gallery_drawing::register_scene(composer);
}

}  // namespace game::home_gallery
