#pragma once
// The land's display objects: the day-night switch of objects (the darkness functions), the
// map object the factory builds from a template, the sky, the sun switch, the grass strip and
// the clouds.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "game/core/lib_object.hpp"
#include "game/land/land_data.hpp"

namespace game::home_lib_inventory {
class HousePart;
}

namespace game::land {

using lib_object::LibObject;
using engine::display::NodePtr;

// A land item: it carries its name in `idx`, can be switched on and off, and may have a
// day-night switch of its own.
class LandObject : public LibObject {
 public:
  std::string idx;
  bool enabled = true;
  bool is_night = false;
  // Set by the darkness functions, a mixin or the object itself; empty: the object has none.
  std::function<void(bool night, bool instant)> set_darkness;
  std::function<void(bool night, bool instant)> on_set_darkness;
  std::function<void(bool on)> enable;
};
using LandObjectPtr = std::shared_ptr<LandObject>;

// Gives the object `set_darkness` unless it has one: its layers or groups named "night" and
// "night_1" to "night_4" fade to alpha 1 at night and 0 by day (1000 ms, at once when instant
// or hidden); its items with a switch of their own are switched too.
void add_darkness_functions(LandObject& object);

// Gives a house part of the furniture library (a window, the entrance, the upper storey) the
// same day-night switch: its "night" layers fade in at night, its shine fades out.
void add_house_part_darkness(home_lib_inventory::HousePart& part);

// What a behaviour keeps on its object: the object holds it, it holds the object weakly.
struct Behaviour {
  virtual ~Behaviour() = default;
};

// A map object made from its template's parts.
class MapObject : public LandObject {
 public:
  std::shared_ptr<Behaviour> behaviour;
  // The part whose touch began last (the map action's target).
  std::string touched_part;
  Record map_data;
  int map_index = 0;
  std::string map_id, tag;
  double spawn_offset = 150, speed_factor = 1, speed = 0, obj_scale = 1, obj_scale_x = 1;
  double orig_x = 0, orig_y = 0;
  bool no_world_update = false, is_locked = false;
  Json action;
  std::function<void()> unlock;
  // The touch of a part that answers touches; the world hands it to its map actions.
  std::function<bool(MapObject& self, const engine::TouchEvent& e, const std::string& part)> on_touch;
  // Hooks the world calls (the behaviours set them).
  std::function<void()> on_show, on_hide, fix_layout;
  // An object that plays its own touch animation calls `done` at its end.
  std::function<void(std::function<void()> done)> touch_animate;
  std::function<void(const engine::TouchEvent& e)> on_before_touch_animate, on_touch_animate;
  std::function<void(double world_zero)> on_change_position;
  std::function<void(double d_t)> on_map_enterFrame;
  // The sea's per-frame step with the world's shared wave phase (0..1).
  std::function<void(double phase)> update;
  // Operations the world asks of an object by name ("bounce", "open", "show", "show_food",
  // "on_insert_char", "reset_hammock", "bounce_hammock" ...); the behaviours fill it. The
  // callback is for operations that report back (an opening that ends later).
  using Call = std::function<Json(const Json& args, const std::function<void(const Json&)>& callback)>;
  std::map<std::string, Call> calls;
  // Calls the named operation; null when the object has none.
  Json call(const std::string& name, const Json& args = Json::object(),
            const std::function<void(const Json&)>& callback = nullptr);
  bool touch(const engine::TouchEvent& e, const std::string& part);
};
using MapObjectPtr = std::shared_ptr<MapObject>;

// A map object whose looks the player chooses in edit mode (the house, the ship, the
// scooter); the chosen looks are room data of "tolvyland" under name + "_" + part.
class EditableObject : public MapObject {
 public:
  // After every look change: {old_id, new_id, idx}.
  std::function<void(const Json& change)> edit_callback;
  std::function<void(bool on)> on_edit;
  // layout: part -> {x, y, r, fixed, linked}; reset_others gets this object's idx whenever one
  // of its sticks is used.
  void edit(bool on, const Json& layout, std::function<void(const std::string& idx)> reset_others = nullptr);
  // Shows a look on a part.
  void set(int look, const std::string& part);
  // Reverts the unconfirmed look.
  void reset_item();
  std::string look_key(const std::string& part) const;
  // The look a part shows now.
  int look_of(const std::string& part) const;
  struct Pending {
    std::string idx;
    int id = 1;
    std::vector<std::string> linked;
  };
  std::optional<Pending> pending;
  // The template rows by part name, as read (before a look was chosen).
  std::map<std::string, Json> part_rows;
  void stick(const std::string& part, int direction, const std::vector<std::string>& linked,
             const std::function<void(const std::string&)>& reset_others, const Json& new_ids);
};
using EditableObjectPtr = std::shared_ptr<EditableObject>;

// Makers of parts that are objects of their own (a template row with `object_id` and `lib`):
// "constructors" are the land's creatures (`new_sheep` ...), "inventory" the furniture
// library's. Each gets {id, x, y, name or def_name} and the part's parent; null: no part.
using PartConstructor = std::function<NodePtr(const Json& params, engine::display::Group& parent)>;
std::map<std::string, PartConstructor>& creature_factories();
std::map<std::string, PartConstructor>& inventory_constructors();

// Builds the parts of the template `id` (or `looks` of a preset house) into a new object; an
// editable one takes its looks from the room data.
MapObjectPtr new_map_object(const std::string& id, const std::string& name, const Json& looks = Json(), bool editable = false);
// Builds (or rebuilds) one part of a template row into the object; the row's catalogue
// variant and tint are applied first.
NodePtr build_part(MapObject& o, Json row, int place, const std::string& part);

// The sky: "day" (bg_day) and "night" (bg_night, stars), centred on its origin, screen wide.
LandObjectPtr new_sky(double x, double y);
// The grass strip: "day" and "night" grass, anchored at the bottom, screen wide.
LandObjectPtr new_land_strip(double x, double y);
// A cloud of a cloud definition, with its night copy.
class Cloud : public LandObject {
 public:
  std::string kind;
  double speed = 0;
  bool skip_update = false;
};
std::shared_ptr<Cloud> new_cloud(const Json& def, double x, double y);

// The sun switch: layer "body" with `sun` and `moon`. `on_change` is the room's reaction to a
// change of the day state (after `change` stored it); `on_night` its darkness call.
class SunSwitch : public LandObject {
 public:
  bool swapping = false;
  std::function<void(bool night, bool instant)> room_darkness;
  std::function<void(const std::string& body)> on_change;
  std::function<bool()> room_ready;
  void change(const std::string& body);
  void swap(const std::string& current);
};
std::shared_ptr<SunSwitch> new_sun_switch(double x, double y);

}  // namespace game::land
