/*
 * Runs the school room: it lays out the props, keeps the pet in view and turns a tapped poster
 * into a trick lesson. HomeSchool::create wires the room's callbacks and builds the room, then
 * works out the opening view, adds the pet and places the camera. Props are registered by key in
 * room->items, and later steps find them there, from the poster wave to the sponge's search for
 * the hint. Touch listeners and timers hold the scene weakly and stop when it is gone. A poster
 * tap runs through touch, prepare_lesson and show_command_hint, and the sponge then rubs that hint
 * away. pet_x_ and posters_dx_ carry the current layout, so a window change can be applied as a
 * difference.
 */
#include "game/rooms/home_school.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/command_hint.hpp"
#include "game/rooms/desk_toys.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/kitchen_props.hpp"
#include "game/rooms/painting.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/house_props.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/structure.hpp"
#include "game/rooms/sunflower.hpp"
#include "game/rooms/window.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {

namespace inv = home_lib_inventory;
using engine::TouchPhase;
using engine::display::NodePtr;
namespace tw = engine::tween;

namespace {
const std::string kSchool = "images/interiors/school/";
constexpr double kCameraStart = -230;
constexpr double kPetX = 170;

const Json& school_def() {
  return data_table("data/home_school.json", "HOME_SCHOOL");
}
// An item missing from the table yields an empty object, so px and py give 0 and the prop lands at
// its layer's origin instead of failing.
Json place(const std::string& item) { return school_def().value("places", Json::object()).value(item, Json::object()); }
double px(const std::string& item) { return utils::number_field(place(item), "x", 0); }
double py(const std::string& item) { return utils::number_field(place(item), "y", 0); }
const Json& school_record() { return inv::def_list("school"); }

// The sequences a trick or the listening pose leaves the pet in.
bool trick_pose(const std::string& seq) {
  // Compared as whole names, so a new trick sequence must be added here or prepare_lesson will not
  // return the pet to idle before the lesson.
  static const char* const kPoses[] = {"school_1", "school_1a", "school_2", "school_3", "school_4", "school_5",
                                       "school_6", "school_6a", "school_7", "school_8", "school_9", "school_listen"};
  for (const char* s : kPoses)
    if (seq == s) return true;
  return false;
}
}  // namespace

const std::vector<int>& HomeSchool::poster_commands() {
  // Built once, on the first call. Rows without an integer command_id are skipped and the later
  // ones move up, so poster n matches both entry n - 1 here and row n - 1 of school_commands() as
  // long as every row has its id.
  static const std::vector<int> table = [] {
    std::vector<int> out;
    for (const Json& row : inv::school_commands())
      if (row.contains("command_id") && row["command_id"].is_number_integer()) out.push_back(row["command_id"].get<int>());
    return out;
  }();
  return table;
}

// The limits -175 and 655 appear again in add_scene_char as the pet's move limits; change the two
// together.
HomeSchool::HomeSchool() : RoomScene(inv::RoomParams{"school", 1150, -175.0, 655.0}) {}

// Null before the room exists and while no pet is in it, as in shop mode or while the pet sleeps,
// so callers test the result.
CharacterPtr HomeSchool::pet() const { return room ? room->character() : nullptr; }

void HomeSchool::create(const engine::scene::SceneEvent&) {
  auto frame = new_room_frame(2);
  room = inv::new_room(params_);
  room->friend_mode = lib_stats::state().friend_mode;
  // The room stores these callbacks and the scene holds the room, so a strong pointer here would
  // form a cycle that keeps both alive.
  std::weak_ptr<HomeSchool> self = weak_from_this();
  room->create = [this] {
    // The build comes first because the steps after it look props up by key.
    build(*room);
    cache_still_layers();
    room->on_create();
    // The window shows view 7 by day, 8 by night.
    const Json* daytime = lib_stats::get_game_data("daytime");
    // A stored number other than 1 gives view 8, so 0 is night; 1, a missing value or a non-number
    // gives view 7.
    if (auto w = std::dynamic_pointer_cast<inv::Window>(room->items["window_right"]))
      w->set_view(daytime && daytime->is_number() && daytime->get<double>() != 1 ? 8 : 7);
    room->enable(true);
    hint_posters(true);
  };
  room->on_destroy = [self] {
    auto s = self.lock();
    if (!s || !s->room) return;
    // Stops the wave before the room's own teardown runs.
    s->room->cancel_timer("poster_hint");
    s->room->super_on_destroy();
  };
  room->reset_character = [self](const Json& pos) {
    if (auto s = self.lock()) s->reset_character(pos);
  };
  room->on_set_dirty = [](const Json&) {};  // the school shows no dirt
  room->create();
  // The room is placed and put in its frame before start_view() runs, since that measures the
  // clock in content coordinates and subtracts the room's current x.
  room->x = -cw() / 2;
  room->y = -ch() / 2;
  frame->insert(room);
  const bool sleeping = [] {
    const Json* v = lib_stats::get_game_data("char_sleeping");
    return v && v->is_number() && v->get<double>() == 1;
  }();
  const Start start = start_view();
  // Set before add_scene_char, which places the pet by it.
  pet_x_ = start.pet;
  move_posters(start.posters);
  // With no pet added, pet() stays null and the props still work, only without a reaction.
  add_scene_char(!home_lib_interface::fields().shop_mode && !sleeping);
  room->position_camera(start.camera);
  room->enterFrame();
  // Puts the pet on its start place once more after the first frame has run.
  if (auto p = pet()) p->x = pet_x_;
  // A window given another shape moves the camera as far as the start moves, keeping what the
  // player scrolled; a pet still at its start place takes the new one.
  window_edges::follow(room, [self, was = std::make_shared<Start>(start)] {
    auto s = self.lock();
    if (!s || !s->room) return;
    const Start now = s->start_view();
    s->move_posters(now.posters);
    // The exact comparison works because x was assigned from pet_x_ itself. It has to come before
    // pet_x_ takes the new value, or a resting pet would look as if it had walked off.
    if (auto p = s->pet(); p && p->x == s->pet_x_ && p->current_state == "floor") p->x = now.pet;
    s->pet_x_ = now.pet;
    if (auto p = s->pet()) p->props["original_x"] = now.pet;
    // Adds the change in start position to wherever the player scrolled. With a start of -230
    // becoming -200, a camera at -260 goes to -230, still 30 left of the start.
    s->room->position_camera(s->room->x + now.camera - was->camera);
    *was = now;
  });
  onBackButtonPressed = [self] {
    auto s = self.lock();
    if (!s || !s->loaded) return;
    // Cleared during the call, so a second press arriving meanwhile is ignored. The handler's
    // answer then decides whether the scene takes further presses.
    s->loaded = false;
    s->loaded = home_lib_interface::onBackButtonPressed();
  };
  return_scene_data = "home_tolvyland";
}

// The camera starts at -230, where the whole wall from the posters to the blackboard shows; in
// a view too narrow for the wall clock beside it, as far left as the clock needs to stand whole,
// but never so far that the posters' first column, grown by the hint's wave, leaves the view.
// Where the view holds both only just, the posters' grid moves up to 5 units nearer the board
// first. The pet starts at 170, or right of it as far as the camera's follow margin needs to
// keep that view.
HomeSchool::Start HomeSchool::start_view() const {
  Start out{kCameraStart, kPetX};
  if (!room) return out;
  const auto v = lib_overlay::visible_area();
  // Room x plus `shift` is the x on the screen, with the camera at `start` the room's x.
  auto shift = [](double start) { return start + cw() / 2; };
  // With cw() at 480 this is -230 + 240 = 10: room x 0 shows at screen x 10.
  double shown = shift(kCameraStart);
  if (auto clock = room->items["clock"]) {
    constexpr double margin = 2;
    // Taking away the room's current offset gives the clock's right edge in room units, so the
    // result is the same however far the camera has scrolled. With that edge at 500 and the view
    // ending at 480, shown becomes 480 - 2 - 500 = -22.
    const double right = clock->content_bounds().x_max - shift(room->x);
    shown = std::min(shown, v.right - margin - right);
  }
  if (auto poster = room->items["command_1"]) {
    // The hint's wave scales each poster to 1.1 about its middle.
    const double grown = 0.05 * poster->width();
    // The shift already applied is taken out, so repeated calls measure the same unshifted grid
    // and the shift does not build up.
    const double left = poster->x - posters_dx_ - poster->width() / 2;
    constexpr double k_nearer_the_board = 5;
    // Going on with shown at -22, a left edge at 5 and the view starting at 0: 2.5 - (5 - 22) =
    // 19.5 units are wanted, and the clamp allows 5.
    out.posters = std::clamp(v.left + grown - (left + shown), 0.0, k_nearer_the_board);
    // Comes after the clock's limit, so the posters win when both cannot fit. In the example shown
    // rises from -22 to 2.5 - 10 = -7.5, which makes the camera -247.5 at cw() 480.
    shown = std::max(shown, v.left + grown - (left + out.posters));
  }
  out.camera = shown - cw() / 2;
  // The follow margin lies 160 inside the left edge.
  out.pet = std::max(kPetX, std::ceil(v.left + 160 - shown));
  return out;
}

void HomeSchool::move_posters(double dx) {
  if (!room) return;
  // dx is the total shift from the built grid, not a step: going from 5 to 3 moves the posters by
  // -2, and repeating a value moves nothing.
  for (int i = 1; i <= 9; ++i)
    if (auto poster = room->items["command_" + std::to_string(i)]) poster->x += dx - posters_dx_;
  posters_dx_ = dx;
}

void HomeSchool::edit(bool on) {
  if (!room) return;
  // An open door is shut before the room enters edit mode.
  if (on)
    if (auto door = std::dynamic_pointer_cast<inv::Door>(room->items["door_left"]); door && door->opened) door->open(false);
  // Nothing in the school is offered for exchange: an empty layout, no sticks.
  room->edit(on, {});
  // The sponge cannot be dragged while editing and comes back when editing ends.
  if (auto sponge = std::dynamic_pointer_cast<inv::DraggableItem>(room->items["sponge"])) sponge->enable(!on);
}

void HomeSchool::on_start_shop_mode() {
  if (!room) return;
  // Stops the two props that move by themselves; a missing prop or one of another type is passed
  // over.
  if (auto c = std::dynamic_pointer_cast<inv::KitchenClock>(room->items["clock"])) c->start(false);
  if (auto b = std::dynamic_pointer_cast<inv::NewtonBalls>(room->items["newton_balls"])) b->start(false);
}

// ---- building ----

void HomeSchool::build(inv::Room& r) {
  // Layers are created in the order the data lists them.
  for (const Json& l : school_def().value("layers", Json::array()))
    if (l.is_string()) r.add_layer(l.get<std::string>())->name = l.get<std::string>();
  // Adds whichever of these the data left out, because build_items dereferences layers by name
  // without a test.
  for (const char* l : {"back", "middle", "character", "sponge", "front", "table", "interface"})
    if (!r.layers.count(l)) r.add_layer(l)->name = l;
  build_items(r);
}

void HomeSchool::build_items(inv::Room& r) {
  const Json& record = school_record();
  // Gathers the lists the factories read through def and def_name; one absent from the record
  // becomes an empty array.
  const Json set = Json{{"floor", record.value("floor", Json::array())}, {"wall", record.value("wall", Json::array())},
                        {"doors", record.value("doors", Json::array())}, {"window", record.value("window", Json::array())},
                        {"furniture", record.value("furniture", Json::array())}, {"clock", record.value("clock", Json::array())}};
  // Registers a prop under one key as its name, its idx and its entry in the room's items. Props
  // keep idx in a field, other nodes in their property bag.
  auto keep = [&](const std::string& key, const NodePtr& n) {
    n->name = key;
    if (auto p = std::dynamic_pointer_cast<inv::Prop>(n)) p->idx = key;
    else n->props["idx"] = key;
    r.items[key] = n;
  };
  std::weak_ptr<HomeSchool> self = weak_from_this();
  auto& back = *r.layers["back"];
  auto& middle = *r.layers["middle"];
  const double center = 240;

  inv::PropCallbacks floor_cb;
  // In friend mode the floor gets no handler, so a tap there does not send the pet walking.
  if (!r.friend_mode)
    floor_cb.touch_callback = [self](const engine::TouchEvent& e) {
      auto s = self.lock();
      if (!s || e.phase != TouchPhase::began) return;
      auto p = s->pet();
      double rx = e.x, ry = e.y;
      // Two conversions are needed: the room's y tells whether the tap fell on open floor, and the
      // character layer's x is the place to walk to. A tap with y under furniture_y, 265 by
      // default, is ignored.
      s->room->content_to_local(e.x, e.y, rx, ry);
      if (p && p->check_condition("walk") && ry >= constants::num("furniture_y", 265)) {
        double lx = e.x, ly = e.y;
        s->room->layers["character"]->content_to_local(e.x, e.y, lx, ly);
        p->walk_to(lx);
      }
    };
  auto floor = inv::new_floor(Json{{"kind", "school"}, {"def", set}, {"def_name", "floor"}, {"width", 750}}, floor_cb);
  floor->x = center;
  floor->y = 340;
  back.insert(floor);
  keep("floor", floor);
  auto wall = inv::new_wall(Json{{"kind", "school"}, {"def", set}, {"def_name", "wall"}, {"width", 750}});
  wall->x = center;
  wall->y = -20;
  back.insert(wall);
  keep("wall", wall);
  auto door = inv::new_door(Json{{"def", set}, {"def_name", "doors"}, {"kind", "left"}, {"x", px("door_left")}, {"y", py("door_left")}},
                            &back, r.layers["front"].get(), [self](bool) {
                              auto s = self.lock();
                              if (!s || !s->room) return;
                              // A repeated door event restarts the short wait, so the room change
                              // is asked for once.
                              s->room->cancel_timer("change_room");
                              auto guarded = s->room->guard([] {
                                // Leaves by the same handler as the HUD's world button, so both
                                // ways out behave alike.
                                if (auto& hud = home_lib_interface::main_interface()) hud->_button_handler(Json{{"name", "button_world"}});
                              });
                              s->room->timers.set("change_room", lib_object::timers().after(100, [guarded](const engine::TimerEvent&) { guarded(); }));
                            });
  keep("door_left", door);
  auto window = inv::new_window(Json{{"def", set}, {"def_name", "window"}, {"kind", "school"}, {"x", px("window_right")}, {"y", py("window_right")}}, &back);
  keep("window_right", window);
  // The medal and the right poster: wall pictures that tilt under a finger.
  for (const auto& [key, w, h, ay] : {std::tuple{"medal", 34.0, 51.0, 6.0 / 51.0}, std::tuple{"poster_right", 60.0, 72.0, 0.0}}) {
    // The painting factory reads its picture from a definition list, so each picture is wrapped in
    // a list of one.
    const Json posters = Json{{"posters", Json::array({Json{{"image", Json{{"image", kSchool + key + ".png"}, {"width", w}, {"height", h}, {"anchor_y", ay}}}}})}};
    auto pic = inv::new_painting(Json{{"def", posters}, {"def_name", "posters"}, {"kind", "school"}, {"x", px(key)}, {"y", py(key)}}, &back,
                                 [self](double) {
                                   if (auto s = self.lock()) {
                                     s->school_item_touch("school_touch");
                                     s->reset_eyes();
                                   }
                                 });
    keep(key, pic);
  }
  // The order matters: the position plus one is the id passed to the factory, so bookshelf is 1
  // and shelf_bot is 4.
  static const char* const kFurniture[] = {"bookshelf", "desk", "blackboard", "shelf_bot"};
  for (int i = 0; i < 4; ++i) {
    const std::string key = kFurniture[i];
    auto f = inv::new_furniture(Json{{"def", set}, {"def_name", "furniture"}, {"id", i + 1}, {"x", px(key)}, {"y", py(key)}},
                                key == "blackboard" ? &middle : &back);
    keep(key, f);
  }
  int idx = 0;
  for (const Json& row : school_def().value("decorations", Json::array())) {
    // Counts every row, with or without an action, so the id is the row's place in the data
    // starting from 1.
    ++idx;
    const std::string name = utils::text_field(row, "name");
    auto img = std::make_shared<engine::display::Image>(kSchool + utils::text_field(row, "image"), utils::number_field(row, "width", 10),
                                                        utils::number_field(row, "height", 10));
    img->x = utils::number_field(row, "x", 0);
    img->y = utils::number_field(row, "y", 0);
    // For a hanging piece y is its top edge, for a standing one its bottom edge.
    img->anchor_y = row.value("hangs", false) ? 0 : 1;
    img->props["kind"] = "decoration";
    img->props["id"] = idx;
    img->props["data"] = row;
    back.insert(img);
    keep(name, img);
    // Pieces without an action get no listener and stay plain scenery.
    if (row.contains("action")) {
      // The image owns its listener, so the listener refers back to it weakly.
      std::weak_ptr<engine::display::Node> wi = img;
      img->add_touch_listener([self, wi](const engine::TouchEvent& e) {
        auto s = self.lock();
        auto i = wi.lock();
        return s && i && s->touch(i, e);
      });
    }
  }
  // The globe and the newton balls on the bookshelf, and the wall clock.
  auto globe = inv::new_globe(Json{{"x", px("globe")}, {"y", py("globe")}, {"save_id", "sch_globe"}, {"no_shadow", true}}, &middle,
                              [self](const engine::TouchEvent& e) {
                                auto s = self.lock();
                                if (!s) return;
                                // The reaction comes at first contact, and the eyes are released
                                // on a lifted or a cancelled touch alike.
                                if (e.phase == TouchPhase::began) s->school_item_touch("school_touch");
                                else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) s->reset_eyes();
                              });
  keep("globe", globe);
  auto balls = inv::new_newton_balls(Json{{"x", px("newton_balls")}, {"y", py("newton_balls")}}, &middle,
                                     [self](const engine::TouchEvent& e, bool playing) {
                                       auto s = self.lock();
                                       if (s && e.phase == TouchPhase::began && playing) s->school_item_touch("school_touch");
                                     });
  keep("newton_balls", balls);
  auto clock = inv::new_kitchen_clock(Json{{"def", set}, {"def_name", "clock"}, {"id", 1}, {"x", px("clock")}, {"y", py("clock")}}, &back);
  keep("clock", clock);
  // The sponge at the blackboard's lower right: lifted 30 on grab, kept 50 below the top of the
  // screen and 10 inside its other edges.
  std::weak_ptr<HomeSchool> wself = self;
  auto sponge = inv::new_draggable_item(
      Json{{"sponge", {{"image", kSchool + "sponge.png"}, {"width", 35}, {"height", 20}}}}, px("sponge"), py("sponge"), &middle,
      [wself](const engine::TouchEvent& e) {
        auto s = wself.lock();
        if (!s || !s->room) return;
        // Looked up by key at each event, so the sponge's own callback holds no pointer to it.
        auto it = s->room->items.find("sponge");
        if (it == s->room->items.end()) return;
        auto sp = std::static_pointer_cast<inv::DraggableItem>(it->second);
        // Moves the sponge into another layer, keeping its place on the screen.
        auto move_into = [&](engine::display::Group& layer) {
          double cx = 0, cy = 0, lx = 0, ly = 0;
          // The screen position is read while the old layer is still the parent; after insert the
          // same x and y would mean a place in the new layer.
          sp->parent()->local_to_content(sp->x, sp->y, cx, cy);
          layer.content_to_local(cx, cy, lx, ly);
          layer.insert(sp);
          sp->x = lx;
          sp->y = ly;
        };
        if (e.phase == TouchPhase::began) {
          move_into(*s->room->layers["sponge"]);
          if (auto p = s->pet()) p->set_eyes_target(sp);
        } else if (e.phase == TouchPhase::moved) {
          double cx = 0, cy = 0;
          // Converted to content coordinates because sponge_moved compares them with the hint's
          // content bounds.
          sp->parent()->local_to_content(sp->x, sp->y, cx, cy);
          s->sponge_moved(cx, cy);
        } else {
          // Any phase other than began and moved ends the drag, so a cancelled touch also brings
          // the sponge back to its layer.
          move_into(*s->room->layers["middle"]);
          sp->park();
          s->reset_eyes();
        }
      },
      30, inv::DragLimits{10, 10, 50, 10});
  keep("sponge", sponge);
  // Works on the member room rather than on r, so create must have assigned room before the build.
  // The flower is made silently here.
  make_flower(true);
  // The nine posters in a grid beside the blackboard.
  const Json grid = school_def().value("posters", Json::object());
  auto board = r.items["blackboard"];
  const double bw = board->width(), bh = board->height();
  // Offsets count from the board's left and top edges, found by taking half its size from its
  // centre.
  const double x0 = board->x - bw / 2 + utils::number_field(grid, "x_offset", -152.5);
  const double y0 = board->y - bh / 2 + utils::number_field(grid, "y_offset", 28);
  const auto& commands = poster_commands();
  for (int i = 1; i <= 9; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "poster_%d.png", i);
    auto poster = std::make_shared<engine::display::Image>(kSchool + file, utils::number_field(grid, "width", 50),
                                                           utils::number_field(grid, "height", 58));
    // Fills rows of three from the left. Poster 5 has column 4 % 3 = 1 and row 4 / 3 = 1, so with
    // the default spacing it stands 55 right of and 60 below the first.
    poster->x = x0 + ((i - 1) % 3) * utils::number_field(grid, "dx", 55);
    poster->y = y0 + ((i - 1) / 3) * utils::number_field(grid, "dy", 60);
    poster->props["id"] = i;
    // A poster beyond the end of the table uses its own number: with seven entries, poster 8 gets
    // command 8.
    poster->props["command_id"] = i <= static_cast<int>(commands.size()) ? commands[i - 1] : i;
    poster->props["kind"] = "command_poster";
    middle.insert(poster);
    keep("command_" + std::to_string(i), poster);
    std::weak_ptr<engine::display::Node> wp = poster;
    poster->add_touch_listener([self, wp](const engine::TouchEvent& e) {
      auto s = self.lock();
      auto p = wp.lock();
      return s && p && s->touch(p, e);
    });
  }
}

// ---- the posters ----

void HomeSchool::hint_posters(bool on) {
  if (!room) return;
  // The first delay and the repeating timer share this slot, so one cancel stops either. Tweens
  // already started run on back to scale 1, which keeps posters from staying enlarged.
  room->cancel_timer("poster_hint");
  if (!on) return;
  std::weak_ptr<HomeSchool> self = weak_from_this();
  auto wave = [self] {
    auto s = self.lock();
    if (!s || !s->room || s->room->destroyed()) return;
    for (int i = 1; i <= 9; ++i) {
      auto it = s->room->items.find("command_" + std::to_string(i));
      if (it == s->room->items.end()) continue;
      auto p = it->second;
      const std::string slot = "poster_hint_" + std::to_string(i);
      s->room->cancel_transition(slot);
      tw::Params up(150, "outSine");
      // Staggers the posters: the first starts at 0 and the ninth at 800. Growing and shrinking
      // take 150 each, so a wave ends at 1100, well before the next one 5000 later.
      up.delay = 100.0 * (i - 1);
      std::weak_ptr<engine::display::Node> wp = p, wr = s->room;
      up.on_complete = [wp, wr, slot] {
        auto pp = wp.lock();
        auto r = std::static_pointer_cast<inv::Room>(wr.lock());
        if (!pp || !r || r->destroyed()) return;
        // The shrink takes over the slot of the growth, so the cancel at the start of a wave
        // catches whichever is running.
        r->transitions.set(slot, lib_object::tweens().to(pp, {{"xScale", 1}, {"yScale", 1}}, tw::Params(150, "inSine")));
      };
      s->room->transitions.set(slot, lib_object::tweens().to(p, {{"xScale", 1.1}, {"yScale", 1.1}}, up));
    }
  };
  auto guarded = room->guard(wave);
  std::weak_ptr<engine::display::Node> wr = room;
  room->timers.set("poster_hint", lib_object::timers().after(1000, [guarded, wr](const engine::TimerEvent&) {
    guarded();
    auto r = std::static_pointer_cast<inv::Room>(wr.lock());
    if (!r || r->destroyed()) return;
    // The repeating timer replaces the finished first one, giving a wave after 1000 and then one
    // at every 5000.
    r->timers.set("poster_hint", lib_object::timers().after(5000, [guarded](const engine::TimerEvent&) { guarded(); }, 0));
  }));
}

bool HomeSchool::touch(const NodePtr& item, const engine::TouchEvent& e) {
  // A disabled room declines the touch. An enabled one accepts every phase but acts on began
  // alone, so one press causes one reaction.
  if (!room || !room->enabled) return false;
  if (e.phase != TouchPhase::began) return true;
  if (item->props.value("kind", "") == "command_poster") {
    prepare_lesson(item);
    return true;
  }
  animate(item);
  return true;
}

void HomeSchool::prepare_lesson(const NodePtr& poster) {
  hint_posters(false);
  // Both numbers are copied now because the work happens later, in the bounce's callback: id
  // selects the hint on the board, command is what the pet listens for.
  const int id = poster->props.value("id", 0);
  const int command = poster->props.value("command_id", 0);
  std::weak_ptr<HomeSchool> self = weak_from_this();
  home_lib_interface::bounce_button(poster, [self, id, command] {
    auto s = self.lock();
    if (!s || !s->room || s->room->destroyed()) return;
    auto p = s->pet();
    // The pet joins in only when no health or toilet need takes priority. Otherwise the lesson on
    // the board below still appears, without it.
    if (p && lib_stats::health_priority().is_null() && !lib_stats::wc_priority().value_or(false)) {
      // A pet still holding a trick or listening pose is sent to idle first, so the new lesson
      // starts from a normal stance.
      if (trick_pose(p->curr_sequence))
        rt().bus().post("stats_update", Json{{"action", "idle"}, {"to_setup", true}});
      p->walk_to(std::nullopt);
      p->current_state = "floor";
      p->speak("start_listening");
      p->hint_command(10);
      // In friend mode the pet speaks and shows the hint, but no command callback is set and no
      // trick is listened for.
      if (!s->room->friend_mode) {
        // The pet keeps this callback and the scene holds the pet through the room, hence the weak
        // pointer.
        std::weak_ptr<HomeSchool> ws = s;
        p->set_command_callback([ws, command](const Json&) -> Json {
          auto sc = ws.lock();
          if (!sc) return Json();
          auto pt = sc->pet();
          if (!pt) return Json();
          pt->hint_command(command);
          pt->listen_to_command(true, Json(), Json::array({command}), "command_" + std::to_string(command),
                                [ws](const engine::TouchEvent& e) -> NodePtr {
                                  auto s2 = ws.lock();
                                  return s2 ? s2->find_poster(e) : nullptr;
                                },
                                command == 4, true);
          utils::logEvent("swipe_command", Json{{"command_name", "listen to command"}});
          return Json();
        });
      }
    }
    s->show_command_hint(id);
  });
}

NodePtr HomeSchool::find_poster(const engine::TouchEvent& e) const {
  if (!room) return nullptr;
  // Tests in number order with the edges included, so where bounds overlap the lower number wins.
  // The event's x and y are compared in content coordinates.
  for (int i = 1; i <= 9; ++i) {
    auto it = room->items.find("command_" + std::to_string(i));
    if (it == room->items.end()) continue;
    const auto b = it->second->content_bounds();
    if (e.x >= b.x_min && e.x <= b.x_max && e.y >= b.y_min && e.y <= b.y_max) return it->second;
  }
  return nullptr;
}

void HomeSchool::show_command_hint(int poster) {
  // Posters count from 1 and the command rows from 0, so this range check is what makes the poster
  // - 1 index below valid.
  if (!room || room->destroyed() || poster < 1 || poster > static_cast<int>(inv::school_commands().size())) return;
  // The previous hint goes first, so the board carries one lesson at a time under the key
  // sponge_moved looks for.
  room->destroy_item("hint");
  auto board = room->items["blackboard"];
  auto hint = inv::new_command_hint(Json{{"x", board->x}, {"y", board->y}, {"data", inv::school_commands()[poster - 1]}},
                                    board->parent());
  hint->name = "hint";
  hint->props["idx"] = "hint";
  room->items["hint"] = hint;
  hint->start_hint();
}

void HomeSchool::sponge_moved(double x, double y) {
  if (!room) return;
  auto it = room->items.find("hint");
  if (it == room->items.end()) return;
  const auto b = it->second->content_bounds();
  // The sponge's own position must lie strictly inside the hint; overlapping it with an edge does
  // not wipe.
  if (!(x > b.x_min && x < b.x_max && y > b.y_min && y < b.y_max)) return;
  // Each move event over the hint takes 0.01 off. From full opacity, 79 moves leave 0.21 and the
  // 80th reaches 0.2, where the hint is removed. The small tolerance makes a rounded 0.2 count as
  // reached.
  const double a = it->second->alpha - 0.01;
  if (a > 0.2 + 1e-9) it->second->alpha = a;
  else room->destroy_item("hint");
}

// ---- decorations and the pet's reactions ----

void HomeSchool::animate(const NodePtr& item) {
  if (!room || item->props.value("in_animation", false)) return;
  const Json row = item->props.value("data", Json::object());
  if (!row.contains("action")) return;
  // Blocks further taps until the landing clears it, so jumps cannot stack.
  item->props["in_animation"] = true;
  // The rest height comes from the data, not from the current y, so the piece lands exactly where
  // it was placed. With y 200 and the default hop it rises to 180 and falls back to 200.
  const double y0 = utils::number_field(row, "y", item->y), hop = utils::number_field(row, "hop", 20);
  const std::string slot = "jump_" + item->name;
  room->cancel_transition(slot);
  std::weak_ptr<engine::display::Node> wi = item, wr = room;
  tw::Params up(150, "outQuart");
  up.on_complete = [wi, wr, slot, y0] {
    auto i = wi.lock();
    auto r = std::static_pointer_cast<inv::Room>(wr.lock());
    if (!i || !r || r->destroyed()) return;
    tw::Params down(250, "outBounce");
    down.on_complete = [wi] {
      if (auto i2 = wi.lock()) i2->props["in_animation"] = false;
    };
    r->transitions.set(slot, lib_object::tweens().to(i, {{"y", y0}}, down));
  };
  room->transitions.set(slot, lib_object::tweens().to(item, {{"y", y0 - hop}}, up));
  // The reaction and the sound start with the jump, not with the landing.
  school_item_touch(utils::text_field(row, "action"), utils::text_field(row, "sound"));
}

void HomeSchool::school_item_touch(const std::string& action, const std::string& sound) {
  auto p = pet();
  // The stats action needs a pet standing on the floor; the sound below plays even with no pet in
  // the room.
  if (!action.empty() && p && p->current_state == "floor") rt().bus().post("stats_update", Json{{"action", action}});
  if (!sound.empty()) rooms::play(sound);
}

void HomeSchool::reset_eyes() {
  if (auto p = pet()) {
    // Drops the followed object first, then resets the eyes.
    p->set_eyes_target(nullptr);
    p->reset_eyes();
  }
}

void HomeSchool::reset_character(const Json& pos) {
  auto p = pet();
  if (!p || !room) return;
  // Keeps the side the pet faces and drops any scaling: -0.8 becomes -1.
  p->x_scale = p->x_scale < 0 ? -1 : 1;
  p->y_scale = 1;
  // A numeric x in pos wins; a null or incomplete pos sends the pet to the current start place.
  p->x = pos.is_object() && pos.contains("x") && pos["x"].is_number() ? pos["x"].get<double>() : pet_x_;
  // The fallback 295 equals the default height set in add_scene_char, 305 - 10.
  p->y = p->original_y.value_or(295);
  stand_pet(p);
  p->reset_eyes();
}

// ---- the flower ----

void HomeSchool::make_flower(bool silent) {
  if (!room) return;
  std::weak_ptr<HomeSchool> self = weak_from_this();
  inv::make_sunflower(*room, px("flower_back"), py("flower_back"), silent, [self] {
    if (auto s = self.lock()) s->school_item_touch("school_touch");
  });
}

void HomeSchool::pluck_flower() {
  if (!room) return;
  std::weak_ptr<HomeSchool> self = weak_from_this();
  inv::pluck_sunflower(*room, [self] {
    if (auto s = self.lock()) s->school_item_touch("school_touch");
  });
}

// ---- the pet ----

void HomeSchool::add_scene_char(bool show, bool) {
  // During the tutorial nothing changes here, so a pet already present stays.
  if (lib_stats::state().tutorial_mode || !room) return;
  // The old pet is removed even when a new one follows, since both use the same key.
  room->destroy_item("character");
  if (show) {
    lib_character::Options o;
    o.char_touch = true;
    o.follow_eyes = true;
    o.char_flip = true;
    o.animation_file = "school";
    o.speech_group = room->layers["interface"];
    // A friend's pet is shown clean, because the saved is_dirty value belongs to the player's own.
    o.is_dirty = !room->friend_mode && [] {
      const Json* v = lib_stats::get_game_data("is_dirty");
      return v && v->is_number() && v->get<double>() == 1;
    }();
    std::weak_ptr<HomeSchool> self = weak_from_this();
    o.pickup_callback = [self]() -> Json {
      auto s = self.lock();
      return s && s->room ? carry_layer_switch(*s->room) : Json();
    };
    auto p = lib_character::new_character(o);
    p->name = "character";
    p->x = pet_x_;
    p->original_y = constants::num("character_y", 305) + constants::num("y_safe_offset", -10);
    p->y = *p->original_y;
    p->current_state = "floor";
    p->current_room = "school";
    p->props["idx"] = "character";
    // The window handler in create updates this value together with pet_x_.
    p->props["original_x"] = pet_x_;
    // The pet faces along the direction of the scene change, and the other way in friend mode: a
    // direction of -1 gives d = 1 there.
    double d = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    if (room->friend_mode) d = -d;
    p->set_char_flip(true, d);
    p->set_move_limits(-175, 655);
    p->stop_phone_calls();  // no phone-call wishes in the school
    room->layers["character"]->insert(p);
    room->items["character"] = p;
  }
  // Also called when the pet was only removed, so the room hears of both cases.
  room->on_add_scene_char(show);
}

void register_home_school(engine::scene::SceneManager& composer) {
  // Registering twice is harmless, as a known name is left alone. The factory makes a fresh scene
  // at each call.
  if (!composer.has_scene("home_school")) composer.register_scene("home_school", [] { return std::make_shared<HomeSchool>(); });
}

}  // namespace game::rooms
