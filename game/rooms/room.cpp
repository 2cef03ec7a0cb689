/*
 * Runs a home room from creation to teardown: its camera, doors, dirt and the trash lying on its
 * floor. The pet's current_state steers most of it, since touches, tweens and the frame step all
 * read it to decide what they may do. A trash piece lives both as an item under its key and as a
 * stored entry under the same key; a touch lifts it, and its release ends in the pet, in the bin
 * or back on the floor, where it is stored again. Delayed work holds the room weakly or through
 * guard, because a room can go before a tween or timer ends.
 */
#include "game/rooms/room.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/friend_visits.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {
namespace {

// Whole seconds, the unit in which visit times are stored and compared.
double now_s() { return std::floor(rt().device_clock().seconds()); }
double content_width() { return rt().screen().content_width(); }


// The pet's facing: +1 right, -1 left.
double facing(const lib_character::Character& pet) { return pet.x_scale < 0 ? -1 : 1; }

// The contains test has to come first: reading a missing key of a const Json by [] is undefined.
bool is_number(const Json& e, const char* k) { return e.contains(k) && e[k].is_number(); }

// The floor band for trash (the lowest and highest place of a piece's middle): the floor's
// front, or just above a banner that covers the screen's lower edge, so that no piece lies
// under it (a banner in the window's band covers none of the screen). A piece reaches 16
// above and below its middle and lands up to 5 below the band's top.
std::pair<double, double> trash_band() {
  // With the default -10 the band runs from 298 to screen_bottom - 15.
  const double safe = constants::num("y_safe_offset", -10);
  const double lo = 308 + safe, hi = shared().screen_bottom - 5 + safe;
  const Globals& g = globals();
  // Without ads on show the full band holds.
  if (!settings::flag(g.zerilo_settings, "showAds") || settings::flag(g.zerilo_settings, "banners_disabled") || !g.lib_ads)
    return {lo, hi};
  const auto strip = g.lib_ads->banner_strip();
  if (!strip || !strip->at_bottom) return {lo, hi};
  const double top = strip->top;
  // For a banner top at 300 this gives 279, and the band becomes 279 to 284: a middle at 284
  // reaches down to 300, exactly the banner's edge.
  const double highest = top - 16 - 5;
  // min lets the banner raise the band but not lower it.
  return {std::min(lo, highest), std::min(hi, highest + 5)};
}

}  // namespace

// friend_mode is fixed here for the room's life and picks the data the room is built from.
// room_data is a copy, and it stays at its default when the source has no object for this room.
Room::Room(RoomParams p) : room_params(std::move(p)) {
  room_name = room_params.room_name;
  auto& st = lib_stats::state();
  friend_mode = st.friend_mode;
  const Json& source = friend_mode ? st.friend_data : st.data;
  const Json* rooms = source.is_object() && source.contains("rooms") ? &source["rooms"] : nullptr;
  if (rooms && rooms->is_object() && rooms->contains(room_name) && (*rooms)[room_name].is_object())
    room_data = (*rooms)[room_name];
  // A room may narrow or widen the pet's walking range; the trash range below ignores that and
  // takes the constants.
  char_min_x = room_params.char_min_x.value_or(constants::num("char_min_x", -85));
  char_max_x = room_params.char_max_x.value_or(constants::num("char_max_x", 565));
  std::tie(trash_min_y, trash_max_y) = trash_band();
  // Trash may be dragged 20 further than the default walking range on both sides, by default from
  // -105 to 585.
  trash_move_x_min = constants::num("char_min_x", -85) - 20;
  trash_move_x_max = constants::num("char_max_x", 565) + 20;
  name = "room";
  // The interface is looked up at each press, so the press does nothing while there is none.
  press_button = [](const Json& target) {
    if (auto& hud = home_lib_interface::main_interface()) hud->_button_handler(target);
  };
}

// The friend's data has to exist before the constructor runs, as that is where it is read.
RoomPtr new_room(RoomParams params) {
  // The first room of a visit makes the friend; the others read the same one.
  ensure_friend_data();
  return std::make_shared<Room>(std::move(params));
}

// Null when the room has no pet or the item is of another type; callers have to test the result.
CharacterPtr Room::character() const {
  static const std::string key = "character";  // asked every frame: the key is made once
  auto it = items.find(key);
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<RoomCharacter>(it->second);
}

std::shared_ptr<RecycleBin> Room::bin() const {
  auto it = items.find("bin");
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<RecycleBin>(it->second);
}

// Props, preloaders and the pet follow the switch; items of other types keep their state.
void Room::enable(bool on) {
  for (auto& [key, item] : items) {
    if (auto prop = std::dynamic_pointer_cast<Prop>(item)) prop->enable(on);
    else if (auto pre = std::dynamic_pointer_cast<Preloader>(item)) pre->enable(on);
  }
  if (auto pet = character()) pet->set_char_touch(on);
  enabled = on;
}

// Moves the pet between free play and sitting for food. keep_x leaves it where it stands instead
// of bringing it to the middle; keep_facing leaves its direction. Switching off gives touch and
// the state "floor" back but restores neither position nor facing.
void Room::set_char_for_eating(bool on, bool keep_x, bool keep_facing) {
  auto pet = character();
  if (!pet) return;
  pet->walk_to(std::nullopt);
  // Ends a held mouthful first: if listen_spit is active, this event leads to spit_trash.
  rt().bus().post("spit_out_trash", Json{{"action", nullptr}});
  if (on) {
    if (reset_character) reset_character(keep_x ? Json{{"x", pet->x}} : Json::object());
    if (!keep_x) {
      pet->x = content_width() / 2;
      pet->fix_camera = true;
      pet->center_camera = true;
    }
    pet->set_char_flip(false);
    // Without keep_facing a pet that keeps its place turns left and one brought to the middle
    // turns right. The sign is applied to the absolute scale, so a pet at 0.8 becomes -0.8 or 0.8
    // and keeps its size.
    const double sign = keep_facing ? facing(*pet) : keep_x ? -1 : 1;
    pet->x_scale = sign * std::abs(pet->x_scale);
    pet->set_char_touch(false);
    pet->current_state = "table";
    pet->over_eat_counter = 0;
    pet->mute();
  } else {
    pet->set_char_flip(true);
    pet->set_char_touch(true);
    pet->current_state = "floor";
    pet->center_camera = false;
  }
}

// Opening a door leads to the neighbouring room after 100 ms. A call with opened false within that
// time cancels the change.
void Room::on_open_door(const std::string& side, bool opened) {
  cancel_timer("change_room");
  if (!opened) return;
  // Blocks room and interface during the delay, so that no other touch can start something in a
  // room about to be left.
  enable(false);
  home_lib_interface::enable_interface(false);
  const std::string button = side == "left" ? "button_prev" : "button_next";
  auto id = lib_object::timers().after(100, guard([this, button](const engine::TimerEvent&) {
                                          // The entry of the fired timer is dropped before the
                                          // press, which may lead out of this room.
                                          timers.erase("change_room");
                                          if (press_button) press_button(Json{{"name", button}});
                                        }));
  timers.set("change_room", id);
}

// A room without a stored visit counts as just visited and yields no level. The difference is
// taken as absolute, so a clock set back also counts as time away.
std::optional<int> Room::dirt_level() const {
  const Json* last = lib_stats::get_game_data("last_visit_" + room_name);
  const double then = last && last->is_number() ? last->get<double>() : now_s();
  const double away = std::abs(now_s() - then);
  // The level 2 limit is asked first, since an absence past both limits must give 2; exactly at a
  // limit does not count yet.
  if (away > shared().dirt_time_level_2) return 2;
  if (away > shared().dirt_time_level_1) return 1;
  return std::nullopt;
}

// Brings the built room to life: sound, dirt, stored trash, keys and listeners. The subclass's
// items and layers have to be in place, as the loops below go over them.
void Room::on_create() {
  add_layer("edit_buttons")->name = "edit_buttons";
  if (!ambient_channel) {
    const int ch = rooms::play("amb_" + room_name, -1);
    // A channel of 0 or less is not kept, so teardown has nothing to stop.
    if (ch > 0) ambient_channel = ch;
  }
  const auto& hud = home_lib_interface::fields();
  if (!friend_mode) {
    // Has to be read before last_visit is overwritten further down, or the time away would come
    // out as 0.
    const auto level = dirt_level();
    trash_cnt = 0;
    if (layers.count("trash")) load_trash();
    set_dirty(level);
    // Moving window edges can leave a piece below the view, so the pieces are checked again
    // whenever the edges report a change.
    window_edges::follow(shared_from_this(), [w = weak_from_this()] {
      if (auto r = std::static_pointer_cast<Room>(w.lock())) r->keep_trash_in_view();
    });
    // Comes after set_dirty, so that dirt its hook has added to the items is hidden too.
    if (hud.keep_edit_mode) show_dirt(false);
  }
  if (hud.edit_mode || hud.keep_edit_mode)
    for (const char* l : {"trash", "goodies"})
      if (layers.count(l)) layers[l]->is_visible = false;
  const std::string scene = "home_" + room_name;
  // A room without a scene of its own in the list leaves the stored room as it was.
  if (home_lib_interface::scenes_num_def().count(scene)) lib_stats::set_game_data("room", scene);
  lib_stats::set_game_data("last_visit_" + room_name, now_s());
  const Json* night = lib_stats::get_game_data("night");
  // Stores 2 if night equals 1, and 1 for any other or absent value.
  lib_stats::set_game_data("daytime", night && night->is_number() && night->get<double>() == 1 ? 2 : 1);
  for (auto& [key, item] : items) {
    if (auto prop = std::dynamic_pointer_cast<Prop>(item)) {
      // The key in items becomes the prop's idx unless it was given one; nosing events name the
      // prop by it.
      if (prop->idx.empty()) prop->idx = key;
    } else if (!item->props.contains("idx")) {
      item->props["idx"] = key;
    }
  }
  auto& bus = rt().bus();
  // Removing earlier listeners first keeps a repeated call from handling each event twice.
  if (nosing_listener_) bus.remove(nosing_listener_);
  if (stop_listener_) bus.remove(stop_listener_);
  nosing_listener_ = bus.add("nosing", guard([this](Json& e) { on_nosing(e); }));
  stop_listener_ = bus.add("stop_character_runtime", guard([this](Json&) {
                             if (auto pet = character()) pet->stop_runtime();
                           }));
  if (!friend_mode) hide_item();
  friend_load_found_prizes();
  lib_stats::start_updating(true);
}

// Greets according to how the player got here: a friend visit reports its start, a first arrival
// at home posts came_home at the end, and any other entry may let an ill pet ask for the hospital.
void Room::on_add_scene_char(bool shown) {
  if (!shown) return;
  auto pet = character();
  auto& scratch = lib_stats::state().scratch;
  auto flag = [](const char* key) {
    const Json* v = lib_stats::get_game_data(key);
    return v && v->is_number() && v->get<double>() == 1;
  };
  const bool coming_home = !utils::is_true(scratch, "came_home") && !friend_mode && !flag("char_sleeping") && !flag("in_bed");
  if (friend_mode) {
    lib_stats::post_action("friend_visit_start");
  } else if (!coming_home) {
    cancel_timer("character_speak");
    timers.set("character_speak", lib_object::timers().after(500, guard([this](const engine::TimerEvent&) {
                                                              timers.erase("character_speak");
                                                              auto p = character();
                                                              // Health is read when the timer fires, so a pet
                                                              // healed within the 500 ms says nothing.
                                                              if (!p || lib_stats::health_priority().is_null()) return;
                                                              p->mute();
                                                              p->speak(Json("hospital"));
                                                            })));
  }
  if (pet && pet->current_state == "floor") {
    double lx = 0, ly = 0;
    // The screen's middle has to be turned into the parent's units, because the camera shifts the
    // room; without a parent the pet goes to 0.
    if (auto* parent = pet->parent()) parent->content_to_local(content_width() / 2, 0, lx, ly);
    pet->x = lx;
  }
  if (pet && !friend_mode) {
    // Held weakly, as a shared pointer would keep the pet alive as long as its own callback
    // exists.
    std::weak_ptr<RoomCharacter> wp = pet;
    pet->set_standing_command_callback([wp](const Json& info) -> Json {
      auto p = wp.lock();
      if (!p || !info.is_object()) return true;
      const std::string phase = info.value("phase", "");
      const Json data = info.value("data", Json::object());
      if (phase == "start_listening") return nullptr;
      if (phase == "check_condition" && data.is_object() && data.contains("offset") && data["offset"].is_number()) {
        // The scale's sign turns the offset with the pet: at x 200 with scale -1, an offset of 100
        // aims at 100. The trick is allowed up to 30 beyond the walking limits.
        const double at = p->x + p->x_scale * data["offset"].get<double>();
        const auto [lo, hi] = p->get_move_limits();
        return at >= lo - 30 && at <= hi + 30;
      }
      if (phase == "command_executed" && p->current_room == "school")
        rt().bus().post("daily_challenge", Json{{"task", "trick_performed"}});
      return true;
    });
  }
  if (coming_home) lib_stats::post_action("came_home");
  // Set on a friend visit too, so a later entry at home no longer counts as coming home while the
  // mark lasts.
  scratch["came_home"] = true;
}

void Room::on_scene_show() {
  if (friend_mode)
    if (auto pet = character()) pet->set_listen_to_events(true);
  // In a friend's room the finger drags the view; at home the view follows the pet.
  start_camera(true, friend_mode);
}

void Room::on_scene_hide(engine::scene::Phase phase) {
  // Work stops before the scene disappears; the later phase has nothing left to do.
  if (phase != engine::scene::Phase::will) return;
  start_camera(false);
  if (auto pet = character()) {
    pet->cancel_any_timer("walk_in");
    pet->stop_runtime();
  }
}

// Releases what the room holds outside itself: sound, bus listeners, store buttons and overlay.
void Room::super_on_destroy() {
  start_camera(false);
  // Only this room's store buttons: the room entered may have made its own already.
  if (auto& hud = home_lib_interface::main_interface()) hud->hide_shop_buttons(this);
  if (ambient_channel) {
    if (auto* a = sounds::audio()) a->stop(*ambient_channel);
    ambient_channel.reset();
  }
  auto& bus = rt().bus();
  for (auto* id : {&nosing_listener_, &stop_listener_, &spit_listener_}) {
    // Zeroing through the pointer marks the member itself as removed, so destroy, which goes over
    // the same three ids, skips them.
    if (*id) bus.remove(*id);
    *id = 0;
  }
  init_dust_particles(Json{{"destroy", true}});
  // Written again on leaving, so that the time away starts at the end of the visit and not at its
  // beginning.
  if (!friend_mode) lib_stats::set_game_data("last_visit_" + room_name, now_s());
  if (globals().composer) globals().composer->hide_overlay();
}

// Listeners go before the base class takes the object apart, so no frame or event reaches a
// half-destroyed room. A second call returns at once.
void Room::destroy() {
  if (destroyed()) return;
  start_camera(false);
  auto& bus = rt().bus();
  for (auto* id : {&nosing_listener_, &stop_listener_, &spit_listener_}) {
    if (*id) bus.remove(*id);
    *id = 0;
  }
  LibObject::destroy();
}

// ---- camera ----

double Room::camera_min() const { return -room_params.width / 2 - shared().screen_left; }
// With width 1000, content 480 and screen_left 0, the room's x runs from -500 to 20; a screen_left
// of -20 narrows that to -480 to 0.
double Room::camera_max() const { return room_params.width / 2 - content_width() + shared().screen_left; }

// Drops both listeners before adding any, so it can be called repeatedly and in either state
// without doubling them. The frame step runs in both modes, drag merely adds the touch listener.
void Room::start_camera(bool on, bool drag) {
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  if (touch_listener_) remove_touch_listener(touch_listener_);
  touch_listener_ = 0;
  dragging_ = false;
  if (!on) return;
  if (drag) {
    std::weak_ptr<Node> w = weak_from_this();
    touch_listener_ = add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<Room>(w.lock());
      return s && !s->destroyed() && s->touch(e);
    });
  }
  frame_listener_ = rt().on_enter_frame(guard([this](const engine::FrameInfo&) { enterFrame(); }));
}

void Room::position_camera(std::optional<double> nx) {
  if (!nx) return;
  // clamp is undefined when its upper bound lies below the lower one; the inner max prevents that
  // and pins a room narrower than the view to camera_min.
  x = std::clamp(*nx, camera_min(), std::max(camera_min(), camera_max()));
}

bool Room::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  double fx = e.x, fy = e.y;
  // x is in the parent's units, so the finger has to be converted before the two are compared.
  if (auto* p = parent()) p->content_to_local(e.x, e.y, fx, fy);
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    dragging_ = true;
    // Remembers where the room was grabbed: a finger at 300 with x -100 gives 400, and moving it
    // to 250 puts x at -150, with no jump at the start.
    drag_dx_ = fx - x;
  } else if (e.phase == TouchPhase::moved && dragging_) {
    position_camera(fx - drag_dx_);
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    release_focus(e.id);
    dragging_ = false;
    if (auto pet = character()) pet->reset_eyes();
  }
  return true;
}

// Moves the view by moving the room: a larger x shifts everything on screen to the right. A
// carried pet scrolls the room at the screen's edges; otherwise, at home, the room is moved to
// keep the pet between two margins.
void Room::enterFrame() {
  auto pet = character();
  if (!pet || !pet->parent()) return;
  const Shared& sh = shared();
  const double L = sh.screen_left, R = content_width() - L;
  const double step = 10 * sh.frame_factor;
  double px = 0, py = 0;
  // px is the pet's place on screen, which changes with the room's x even while the pet stands
  // still.
  pet->parent()->local_to_content(pet->x, pet->y, px, py);
  double nx = x;
  if (pet->current_state == "air") {
    const double left_edge = L + 50 + sh.safe_offset, right_edge = R - 50 - sh.safe_offset;
    auto room_x_under = [&](double content_x) {
      double lx = 0, ly = 0;
      pet->parent()->content_to_local(content_x, py, lx, ly);
      return lx;
    };
    // The tolerance matters because the pet is put back exactly on this edge, where rounding could
    // otherwise stop the scrolling.
    if (px <= left_edge + 0.01) {
      // The pet goes one step left within the room while the room goes one step right, so it stays
      // under the edge on screen until a limit of its range stops it.
      pet->x = std::clamp(room_x_under(left_edge) - step, char_min_x, char_max_x);
      pet->fix_touch_offset = true;
      nx = x + step;
    } else if (px >= right_edge - 0.01) {
      pet->x = std::clamp(room_x_under(right_edge) + step, char_min_x, char_max_x);
      pet->fix_touch_offset = true;
      nx = x - step;
    }
  } else if (!friend_mode) {
    // For a view from 0 to 480 the pet may move between 160 and 320 without moving the room.
    const double margin_l = L + 160, margin_r = R - 160;
    // fix_camera asks for a gradual move instead of the jump in the branches below. It is meant
    // for a pet that was placed somewhere new.
    if (pet->fix_camera) {
      double lo = margin_l, hi = margin_r;
      // Centring shrinks the band to a single point; an extended limit set below still overrides
      // its side.
      if (pet->center_camera) lo = hi = content_width() / 2 + pet->camera_offset;
      if (pet->extended_camera_limit_l) lo = *pet->extended_camera_limit_l;
      if (pet->extended_camera_limit_r) hi = *pet->extended_camera_limit_r;
      const double speed = step * pet->camera_speed_factor;
      bool reached = px >= lo && px <= hi;
      if (px < lo) {
        const double need = lo - px;
        // The smaller value prevents overshooting: with the pet at 100, a limit of 160 and steps
        // of 10 the move takes six frames and lands exactly.
        nx = x + std::min(speed, need);
        reached = need <= speed;
      } else if (px > hi) {
        const double need = px - hi;
        nx = x - std::min(speed, need);
        reached = need <= speed;
      }
      // Arrival resets the request and its tuning, so the next one starts from the defaults.
      if (reached) {
        pet->fix_camera = false;
        pet->center_camera = false;
        pet->camera_speed_factor = 1;
        pet->camera_offset = 0;
      }
    } else if (px < margin_l) {
      // Closes the whole gap within one frame, which keeps a walking pet exactly on the margin.
      nx = x + (margin_l - px);
    } else if (px > margin_r) {
      nx = x - (px - margin_r);
    }
  }
  position_camera(nx);
}

// ---- trash and dirt ----

void Room::set_dirty(std::optional<int> level) {
  // The level goes to the hook, which decides what dirt looks like; without a hook nothing is
  // shown.
  if (level) {
    if (on_set_dirty) on_set_dirty(Json{{"dirt_level", *level}});
    return;
  }
  lib_stats::get_game_data("dirt_" + room_name);  // read, as before: nothing writes it
}

// Switches visibility of dirt props and spiderwebs and destroys nothing, so they can be brought
// back.
void Room::show_dirt(bool visible) {
  for (auto& [key, item] : items)
    if (auto p = std::dynamic_pointer_cast<Prop>(item); p && p->kind == "dirt") p->is_visible = visible;
    else if (auto w = std::dynamic_pointer_cast<Spiderweb>(item)) w->is_visible = visible;
}

void Room::remove_dust() {
  for (const char* key : {"floor_dirt", "wall_dirt"}) destroy_item(key);
}

// Hands out a copy: a change counts once it is passed to save_trash. Missing or malformed data
// reads as empty.
Json Room::stored_trash() const {
  const Json* t = lib_stats::get_game_data(trash_key(), true);
  return t && t->is_object() ? *t : Json::object();
}

void Room::save_trash(const Json& t) { lib_stats::set_game_data(trash_key(), t, true); }

// Builds one piece and registers it under its key. The entry must hold x, y, r and xs, as they are
// read unchecked; id is optional, and callers read the resulting id back from the piece.
TrashPtr Room::make_trash(const std::string& key, const Json& entry) {
  Json p = {{"x", entry["x"]}, {"y", entry["y"]}, {"r", entry["r"]}, {"xs", entry["xs"]},
            {"move_x_min", trash_move_x_min}, {"move_x_max", trash_move_x_max}};
  if (entry.contains("id")) p["id"] = entry["id"];
  PropCallbacks cbs;
  std::weak_ptr<Node> w = weak_from_this();
  // The callbacks carry the room weakly and the key by value, so the handlers look the piece up
  // afresh.
  auto hook = [w, key](void (Room::*fn)(const std::string&)) {
    return [w, key, fn](const engine::TouchEvent&) {
      auto s = std::static_pointer_cast<Room>(w.lock());
      if (s && !s->destroyed()) (s.get()->*fn)(key);
    };
  };
  cbs.began_callback = hook(&Room::trash_began);
  cbs.moved_callback = hook(&Room::trash_moved);
  cbs.ended_callback = hook(&Room::trash_ended);
  auto piece = new_trash(p, layers.count("trash") ? layers["trash"].get() : this, cbs);
  piece->idx = key;
  piece->name = key;
  piece->enable(true);
  items[key] = piece;
  return piece;
}

// Drops up to count pieces at random places and returns the last key, or nullopt when none fitted.
std::optional<std::string> Room::add_trash(int count, const Json& area) {
  Json t = stored_trash();
  std::optional<std::string> last;
  auto layer = layers.count("trash") ? layers["trash"] : nullptr;
  const int max = static_cast<int>(constants::num("max_trash", 10));
  const Shared& sh = shared();
  const Json a = area.is_object() ? area : Json::object();
  for (int i = 0; i < count; ++i) {
    // Counts what lies in the trash layer, so a piece held in the table layer does not count;
    // without that layer there is no limit.
    if (layer && static_cast<int>(layer->num_children()) >= max) break;
    ++trash_cnt;
    const std::string key = "trash_" + std::to_string(trash_cnt);
    // Area limits are given in screen units and turned into the layer's, then kept inside the
    // pet's default range, where every piece can be reached.
    auto to_room = [&](double cx) {
      double lx = cx, ly = 0;
      if (layer) layer->content_to_local(cx, 0, lx, ly);
      return std::clamp(lx, constants::num("char_min_x", -85), constants::num("char_max_x", 565));
    };
    const double x_lo = to_room(utils::number_field(a, "x_min", sh.screen_left + 70));
    const double x_hi = to_room(utils::number_field(a, "x_max", sh.screen_right - 70));
    // Rounding inwards keeps whole-number draws inside the limits: 12.4 to 80.7 draws from 13 to
    // 80.
    Json entry = {{"x", rnd(static_cast<long long>(std::ceil(x_lo)), static_cast<long long>(std::floor(x_hi)))},
                  {"y", rnd(static_cast<long long>(utils::number_field(a, "y_min", trash_min_y)),
                            static_cast<long long>(utils::number_field(a, "y_max", trash_max_y)))},
                  {"r", rnd(-10, 10)},
                  {"xs", rnd(1, 2) == 1 ? -1 : 1}};
    auto piece = make_trash(key, entry);
    // The id is chosen while the piece is made, so it can be stored only now.
    entry["id"] = piece->id;
    entry["pos"] = trash_cnt;
    t[key] = entry;
    last = key;
  }
  if (last) {
    save_trash(t);
    order_trash(t, true);
    // The band holds a piece's middle: a large or turned piece near the floor's front edge is
    // raised as far as it takes to lie whole above the view's lower edge.
    keep_trash_in_view();
  }
  return last;
}

// Rebuilds the pieces from the store and renumbers them in drawing order: entries trash_3 and
// trash_7 come back as trash_1 and trash_2, whichever lies higher first.
void Room::load_trash() {
  if (friend_mode) return;
  std::tie(trash_min_y, trash_max_y) = trash_band();
  Json fresh = Json::object();
  int n = 0;
  for (Json entry : order_trash(stored_trash(), false)) {
    // A skipped entry does not enter fresh either, so the save below removes it for good.
    if (!is_number(entry, "x") || !is_number(entry, "y") || !is_number(entry, "r") || !is_number(entry, "xs")) {
      log("skipping stored trash " + utils::text_field(entry, "key") + ": not a piece");
      continue;
    }
    ++n;
    const std::string key = "trash_" + std::to_string(n);
    entry.erase("key");
    entry["pos"] = n;
    auto piece = make_trash(key, entry);
    entry["id"] = piece->id;
    fresh[key] = entry;
  }
  save_trash(fresh);
  // Keys start again from 1; the next piece follows the loaded ones.
  trash_cnt = n;
  keep_trash_in_view();
}

// Raises pieces that reach below the visible area. The new height is not stored, so loading starts
// from the stored one and raises the piece again if needed. A piece being dragged is left to the
// finger.
void Room::keep_trash_in_view() {
  std::tie(trash_min_y, trash_max_y) = trash_band();
  auto layer = layers.count("trash") ? layers["trash"] : nullptr;
  if (!layer) return;
  const double bottom = lib_overlay::visible_area().bottom;
  for (const auto& c : layer->children())
    if (auto piece = std::dynamic_pointer_cast<Trash>(c); piece && !piece->drag.active()) {
      piece->floor_y = shared().screen_bottom - 20;
      // Measured on the drawn bounds, so rotation and size are included: a lower edge at 330 with
      // the view ending at 320 raises the piece by 10.
      const double below = piece->content_bounds().y_max - bottom;
      if (below > 0) piece->y -= below;
    }
}

// Returns the entries as a list with their key added, sorted by y and then by pos. With apply, the
// pieces are brought to the front in that order, so one lying lower on the floor covers those
// behind it.
Json Room::order_trash(const Json& data, bool apply) {
  Json list = Json::array();
  if (data.is_object())
    for (auto& [key, entry] : data.items()) {
      if (!entry.is_object()) continue;
      Json e = entry;
      e["key"] = key;
      list.push_back(e);
    }
  auto num = [](const Json& e, const char* k) { return e.contains(k) && e[k].is_number() ? e[k].get<double>() : 0.0; };
  std::stable_sort(list.begin(), list.end(), [&](const Json& a, const Json& b) {
    if (num(a, "y") != num(b, "y")) return num(a, "y") < num(b, "y");
    return num(a, "pos") < num(b, "pos");
  });
  if (apply && layers.count("trash"))
    for (const auto& e : list) {
      auto it = items.find(e["key"].get<std::string>());
      // A piece held in another layer is left there; its turn comes when it settles.
      if (it != items.end() && it->second->parent() == layers["trash"].get()) layers["trash"]->to_front(it->second.get());
    }
  return list;
}

// Both positions must be in the table layer's units, which is why trash_began moves the piece
// there. The distance must be under 50: offsets of 30 and 40 give exactly 50 and do not count.
bool Room::near_mouth(const Node& piece) const {
  auto pet = character();
  if (!pet || !pet->mouth_point) return false;
  const double dx = piece.x - pet->mouth_point->first, dy = piece.y - pet->mouth_point->second;
  return std::hypot(dx, dy) < 50;
}

void Room::trash_began(const std::string& key) {
  auto piece = std::dynamic_pointer_cast<Trash>(items[key]);
  if (!piece) return;
  if (layers.count("table")) layers["table"]->insert(piece);
  piece->cancel_transition();
  auto pet = character();
  // A pet that is busy, carried or at the table ignores the piece; it can still go to the bin or
  // the floor.
  if (pet && pet->current_state == "floor") {
    pet->set_eyes_target(piece);
    pet->mouth_opened = false;
    pet->dont_want_it = !lib_stats::health_priority().is_null();
    set_char_for_eating(true, true, true);
    // set_char_for_eating has just set "table", so this state has to be set after it.
    pet->current_state = "waiting_for_trash";
    double cx = 0, cy = 0, tx = 0, ty = 0;
    // Taken after the pet has been reset and turned, as either could move the mouth.
    pet->local_to_content(pet->coords_mouth[0] - 8, pet->coords_mouth[1] + 3, cx, cy);
    if (layers.count("table")) layers["table"]->content_to_local(cx, cy, tx, ty);
    pet->mouth_point = std::make_pair(tx, ty);
  }
  if (auto b = bin()) b->show(true);
}

void Room::trash_moved(const std::string& key) {
  auto piece = items.count(key) ? items[key] : nullptr;
  auto pet = character();
  // A filled trash_idx means the pet still has a piece in its mouth and cannot take another.
  if (!piece || !pet || pet->current_state != "waiting_for_trash" || !pet->trash_idx.empty()) return;
  const bool near = near_mouth(*piece);
  // mouth_opened limits the events to the moments the piece crosses the distance, instead of one
  // for every movement.
  if (near && !pet->mouth_opened) {
    pet->mouth_opened = true;
    lib_stats::dispatchEvent(Json{{"action", pet->dont_want_it ? "eat_no" : "open_mouth"}, {"event_id", lib_stats::kMainCharacter}});
  } else if (!near && pet->mouth_opened) {
    pet->mouth_opened = false;
    lib_stats::dispatchEvent(Json{{"action", "idle"}, {"event_id", lib_stats::kMainCharacter}});
  }
}

// Decides where a released piece goes: the mouth first, then the bin, else the floor. The first
// two return early once the piece is accepted.
void Room::trash_ended(const std::string& key) {
  auto piece = std::dynamic_pointer_cast<Trash>(items.count(key) ? items[key] : nullptr);
  if (!piece) return;
  // Blocks a new grab during the flight; settle_trash allows it again.
  piece->enable(false);
  piece->cancel_transition();
  auto pet = character();
  auto& tw = lib_object::tweens();
  const bool waiting = pet && pet->current_state == "waiting_for_trash";
  // 1. Into the pet's mouth.
  if (waiting && near_mouth(*piece) && pet->trash_idx.empty() &&
      lib_stats::dispatchEvent(Json{{"action", "eat_trash"}, {"check_only", true}, {"event_id", lib_stats::kMainCharacter}}).allowed) {
    // An unwell pet refuses, and the piece goes on to the tests for bin and floor.
    if (pet->dont_want_it) {
      lib_stats::dispatchEvent(Json{{"action", "eat_no"}, {"event_id", lib_stats::kMainCharacter}});
    } else {
      if (auto b = bin()) b->show(false);
      rooms::play("suck_food");
      lib_stats::post_action("open_mouth");
      pet->mute();
      std::string action = "eat_trash_good";
      if (!piece->eatable) {
        pet->check_get_sick("eat_trash");
        // Asked after check_get_sick, since that call can change the pet's health and with it the
        // reaction.
        action = lib_stats::health_priority().is_null() ? "eat_trash" : "eat_trash_bad";
      }
      // Plain eat_trash means the piece will be spat out, so its key is kept and the spit event
      // awaited. The other two outcomes consume it.
      if (action == "eat_trash") {
        pet->trash_idx = key;
        listen_spit(true);
      } else {
        pet->set_eyes_target(nullptr);
        pet->reset_eyes();
      }
      engine::tween::Params p(250, "inSine");
      std::weak_ptr<Node> w = weak_from_this();
      p.on_complete = [w, key, action] {
        auto s = std::static_pointer_cast<Room>(w.lock());
        if (!s || s->destroyed()) return;
        // Hidden rather than destroyed at first, because spit_trash shows the same piece again.
        if (s->items.count(key)) s->items[key]->is_visible = false;
        Json extra = Json::object();
        if (action != "eat_trash") {
          Json t = s->stored_trash();
          t.erase(key);
          s->save_trash(t);
          s->destroy_item(key);
          std::weak_ptr<Node> w2 = s;
          extra["add_anim_callback"] = event_callbacks::add([w2](Json&) {
            auto r = std::static_pointer_cast<Room>(w2.lock());
            if (!r || r->destroyed()) return;
            // Frees the pet after the animation, unless something else has changed its state by
            // then.
            if (auto pt = r->character(); pt && pt->current_state == "waiting_for_trash") r->set_char_for_eating(false);
          });
        }
        lib_stats::post_action(action, extra);
      };
      const auto [mx, my] = *pet->mouth_point;
      // near_mouth has confirmed that mouth_point is set. The factor keeps a mirrored piece
      // mirrored while it shrinks.
      piece->transitions.set("eat", tw.to(piece, {{"x", mx + 7 * facing(*pet)}, {"y", my}, {"xScale", 0.25 * (piece->x_scale < 0 ? -1 : 1)}, {"yScale", 0.25}}, p));
      return;
    }
  }
  // 2. Into the bin.
  auto b = bin();
  if (b) {
    double bx = 0, by = 0, px = 0, py = 0;
    b->parent()->local_to_content(b->x, b->y, bx, by);
    piece->parent()->local_to_content(piece->x, piece->y, px, py);
    // Positive when the piece is above the bin's origin. For a bin at 400, 300 a piece at 410, 250
    // goes in, while one at 420, 250 is too far to the side.
    const double above = by - py;
    if (std::abs(px - bx) <= 15 && above > 10 && above < 100) {
      rooms::play("trash");
      double mx = 0, my = 0;
      b->parent()->local_to_content(b->x, b->y - 80, mx, my);
      double tx = 0, ty = 0;
      piece->parent()->content_to_local(mx, my, tx, ty);
      // Flies at 200 units a second, so 50 units take 250 ms; the lower bound of 1 ms below covers
      // a piece already at its target.
      const double fly_ms = std::hypot(tx - piece->x, ty - piece->y) / 200 * 1000;
      if (waiting) set_char_for_eating(false);
      engine::tween::Params p(std::max(1.0, fly_ms), "inQuad");
      std::weak_ptr<Node> w = weak_from_this();
      p.on_complete = [w, key] {
        auto s = std::static_pointer_cast<Room>(w.lock());
        if (!s || s->destroyed() || !s->items.count(key)) return;
        auto piece = s->items[key];
        auto bin = s->bin();
        if (!bin) return;
        double cx = 0, cy = 0, lx = 0, ly = 0;
        // The screen position is taken before the piece changes parents, then expressed in the
        // bin's layer, so it does not jump.
        piece->parent()->local_to_content(piece->x, piece->y, cx, cy);
        bin->layers["trash"]->content_to_local(cx, cy, lx, ly);
        bin->layers["trash"]->insert(piece);
        piece->x = lx;
        piece->y = ly;
        // Leaves the store before the final fall, so a room closed meanwhile does not load it
        // again.
        Json t = s->stored_trash();
        t.erase(key);
        s->save_trash(t);
        if (auto pt = s->character(); pt && pt->current_state == "floor") lib_stats::post_action("collect_trash");
        rt().bus().post("daily_challenge", Json{{"task", "pick_up_trash"}});
        rooms::play("trash_in_box");
        const double fall_ms = std::hypot(lx, ly - bin->collect_y) / 200 * 1000;
        engine::tween::Params f(std::max(1.0, fall_ms));
        f.on_complete = [w, key] {
          auto r = std::static_pointer_cast<Room>(w.lock());
          if (!r || r->destroyed()) return;
          if (auto it = r->items.find(key); it != r->items.end()) {
            // Leaves the bin's layer first, then the room's items.
            it->second->remove_self();
            r->destroy_item(key);
          }
          if (auto pt = r->character()) pt->reset_eyes();
          if (auto bn = r->bin()) bn->show(false);
        };
        lib_object::tweens().to(piece, {{"x", 0}, {"y", bin->collect_y}, {"xScale", 0.001}, {"yScale", 0.001}}, f);
      };
      piece->transitions.set("fly", tw.to(piece, {{"x", tx}, {"y", ty}, {"xScale", 0.5 * (piece->x_scale < 0 ? -1 : 1)}, {"yScale", 0.5}}, p));
      return;
    }
    b->show(false);
  }
  // 3. Back to the floor.
  if (layers.count("trash")) layers["trash"]->insert(piece);
  // Up to 5 below the band's top, so that pieces do not line up; trash_band allows for this
  // spread.
  const double line = trash_min_y + static_cast<double>(rnd(0, 5));
  if (waiting) set_char_for_eating(false);
  // A piece released above the line falls to it; one on or below the line stays where it was
  // dropped.
  if (piece->y < line) {
    const double fall_ms = (line - piece->y) / 200 * 1000;
    engine::tween::Params p(std::max(1.0, fall_ms), "outBounce");
    std::weak_ptr<Node> w = weak_from_this();
    p.on_complete = [w, key] {
      auto s = std::static_pointer_cast<Room>(w.lock());
      if (!s || s->destroyed()) return;
      rooms::play("trash_floor");
      s->settle_trash(key);
    };
    piece->transitions.set("fall", tw.to(piece, {{"y", line}}, p));
  } else {
    settle_trash(key);
  }
}

// Stores the resting place, enables the piece and sorts it in among the others. Both a fall and a
// spit end here.
void Room::settle_trash(const std::string& key) {
  auto piece = std::dynamic_pointer_cast<Trash>(items.count(key) ? items[key] : nullptr);
  if (!piece) return;
  Json t = stored_trash();
  // An entry missing from the store is rebuilt from the piece itself.
  Json entry = t.contains(key) && t[key].is_object() ? t[key] : Json{{"r", piece->rotation}, {"xs", piece->x_scale < 0 ? -1 : 1}, {"id", piece->id}};
  entry["x"] = piece->x;
  entry["y"] = piece->y;
  // The newest pos puts it in front among equals in y. Keys share this counter: after three
  // pieces, dropping trash_1 gives it pos 4, and the next new piece is trash_5.
  ++trash_cnt;
  entry["pos"] = trash_cnt;
  t[key] = entry;
  save_trash(t);
  piece->enable(true);
  order_trash(t, true);
  if (auto pet = character()) pet->set_eyes_target(nullptr);
}

void Room::listen_spit(bool on) {
  auto& bus = rt().bus();
  if (spit_listener_) bus.remove(spit_listener_);
  spit_listener_ = 0;
  if (on) spit_listener_ = bus.add("spit_out_trash", guard([this](Json&) { spit_trash(); }));
}

// Returns the held piece from the mouth to the floor. The listener goes first, because ending the
// meal posts the same event again.
void Room::spit_trash() {
  listen_spit(false);
  auto pet = character();
  if (!pet || pet->trash_idx.empty()) return;
  const std::string key = pet->trash_idx;
  auto piece = std::dynamic_pointer_cast<Trash>(items.count(key) ? items[key] : nullptr);
  if (!piece) {
    pet->trash_idx.clear();
    return;
  }
  double cx = 0, cy = 0, lx = 0, ly = 0;
  pet->local_to_content(pet->coords_mouth[0] + 5, pet->coords_mouth[1] + 3, cx, cy);
  auto layer = layers.count("trash") ? layers["trash"] : nullptr;
  if (layer) {
    layer->content_to_local(cx, cy, lx, ly);
    layer->insert(piece);
  }
  // A running eat tween would otherwise go on moving the piece, and its end would hide it again.
  for (const auto& [n, id] : piece->transitions) lib_object::tweens().cancel(id);
  piece->transitions.clear();
  piece->cancel_transition();
  piece->x = lx;
  piece->y = ly;
  piece->is_visible = true;
  const double sign = piece->x_scale < 0 ? -1 : 1;
  // Starts tiny at the mouth and grows to full size, keeping its mirroring.
  piece->x_scale = 0.01 * sign;
  piece->y_scale = 0.01;
  piece->timers.set("floor_sound", lib_object::timers().after(250, [](const engine::TimerEvent&) { rooms::play("trash_floor"); }));
  engine::tween::Params p(500, "outBounce");
  std::weak_ptr<Node> w = weak_from_this();
  p.on_complete = [w, key] {
    auto s = std::static_pointer_cast<Room>(w.lock());
    if (!s || s->destroyed()) return;
    s->settle_trash(key);
    if (auto pt = s->character()) {
      // Cleared after landing, so until then the pet takes no second piece.
      pt->trash_idx.clear();
      if (pt->current_state == "waiting_for_trash") s->set_char_for_eating(false);
    }
  };
  piece->transitions.set("spit", lib_object::tweens().to(
      piece, {{"y", trash_min_y + static_cast<double>(rnd(0, 5))}, {"xScale", sign}, {"yScale", 1}}, p));
}

}  // namespace game::home_lib_inventory
