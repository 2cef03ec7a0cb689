#pragma once
// The land world: the wrapping strip of land under the pet. It reads the layout into a world
// map and control sections, makes map objects as they come near the screen (hidden, never
// destroyed, while it lives), scrolls them with parallax under the pet, moves the clouds,
// answers the control sections' questions and carries out the objects' map actions.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/character/lib_character.hpp"
#include "game/land/land_objects.hpp"

namespace game::land {

class World;
using CharacterPtr = lib_character::CharacterPtr;

// The behaviours of map objects, by name ("add_" + id + "_functions"); the objects' module
// fills it. The world never calls anything that is not registered here.
using Mixin = std::function<void(World& world, MapObject& object)>;
std::map<std::string, Mixin>& object_mixins();

// The functions a map action may name: the world's own and the objects' own. Any other name
// logs and does nothing (the layout never names a method directly).
using WorldFunction = std::function<void(World& world, const engine::TouchEvent& e)>;
using ItemFunction = std::function<void(World& world, MapObject& object, const engine::TouchEvent& e)>;
std::map<std::string, WorldFunction>& world_functions();
std::map<std::string, ItemFunction>& item_functions();

// A bird of the pool: the creatures' module makes them against this contract.
class PoolBird : public LandObject {
 public:
  bool is_flying = false, killed = false;
  std::string linked_object_id;
  std::function<void(const Json& params)> set;
  std::function<void(bool on)> start;
  std::function<void(int direction)> fly_away;
};
using BirdFactory = std::function<std::shared_ptr<PoolBird>(World& world, const std::string& name)>;
BirdFactory& bird_factory();

// The land's debug line: "TOLVYLAND (seconds): message", printed with the debug setting.
void debug(const std::string& message);

class World : public LandObject {
 public:
  World();
  std::string room_name = "tolvyland";
  double world_zero = 0, world_zero_offset = 0, world_size = 0;
  std::vector<Record> world_map;
  std::map<std::string, std::vector<Record>> world_controls;
  std::vector<std::string> map_objects, sea_objects, clouds, available_birds;
  double clouds_speed_factor = 1;
  std::optional<double> next_frame_clouds_speed_factor, original_clouds_speed_factor, new_clouds_speed_factor;
  // Scrolling.
  double speed = 0;
  int direction = 1;
  bool is_spinning = false, camera_on = false, camera_ignore_character = false;
  std::optional<double> target_distance, target_distance_pending;
  bool is_walking = false, is_running = false, stopped = true;
  double walk_start_time = -1e9, touch_start_time = 0;
  double sea_alpha = 1, sea_alpha_diff = 0.015;
  // The pet of the land room, when one is shown (set by the scene).
  std::function<CharacterPtr()> character_source;
  // A stored touch event of the last map action.
  engine::TouchEvent action_event;

  // ---- construction and map (world.cpp) ----
  void build();
  void read_layout(const std::vector<Record>& layout);
  std::optional<int> get_world_map_index(const std::string& name) const;
  void load_map(std::optional<double> position = std::nullopt, bool preload = false);
  void set_item_lock(const std::string& name);
  void level_changed();
  void load_land();
  void load_clouds();
  double set_cloud_distance();
  MapObjectPtr object(const std::string& name) const;

  // ---- scrolling (world_scroll.cpp) ----
  bool touch(const engine::TouchEvent& e);
  void spin(std::optional<int> dir = std::nullopt);
  void walk(bool on, int face = 1, bool run = false);
  void center_camera(std::optional<double> offset = std::nullopt, std::optional<double> target_x = std::nullopt,
                     bool ignore_character = false, double speed_mult = 1);
  void enterFrame();
  double frame_factor();
  void restart_frame_clock();
  CharacterPtr get_character() const { return character_source ? character_source() : nullptr; }
  double get_character_position(std::optional<double> x = std::nullopt) const;
  std::optional<double> content_to_world(std::optional<double> x) const;
  std::optional<double> world_to_content(std::optional<double> w) const;
  double get_distance(const std::string& key) const;
  bool in_bounds(std::optional<double> pos, const Record* section) const;
  bool can_walk(std::optional<double> pos) const;
  void start(bool on);
  void world_on_destroy();
  void on_add_scene_char(bool show);
  void on_suspend();

  // ---- sections (world_sections.cpp) ----
  double calc_character_y(std::optional<double> pos = std::nullopt, bool apply = false, bool without_pet = false);
  bool check_character_lift_legs(std::optional<double> pos = std::nullopt);
  std::string check_character_layer(std::optional<double> pos = std::nullopt);
  std::pair<std::string, std::optional<Record>> check_character_state(std::optional<double> pos = std::nullopt,
                                                                      bool ignore_conditions = false);
  std::pair<bool, std::string> check_control(const std::string& kind, std::optional<double> pos) const;
  std::vector<Record> add_manual_sections(const std::string& kind, std::vector<Record> list) const;
  bool condition_holds(const Record& section) const;
  void world_set_darkness(bool night, bool instant);
  void check_ambient_sound(std::optional<bool> night = std::nullopt);
  std::function<void(const std::string& region, std::optional<bool> night)> ambient_check;

  // ---- map actions (world_actions.cpp) ----
  bool is_minigame_locked(const Json& action) const;
  bool on_map_object_touch(MapObject& object, const engine::TouchEvent& e, const std::string& part);
  void do_map_action(MapObject& object, const Json& action);
  bool call_world_function(const std::string& name);
  bool call_item_function(MapObject& object, const std::string& name);
  // The pet's clip for a touch of an entry with this `animation`.
  std::string touch_clip(const Json& animation) const;

  // ---- birds ----
  std::vector<std::shared_ptr<PoolBird>> birds() const;
  void preload_birds();

 private:
  MapObjectPtr create_map_object(std::size_t index);
  void apply_mixins(MapObject& o);
  double screen_left() const;
  double screen_right() const;
  double last_frame_ms_ = -1;
  std::vector<std::uint64_t> listeners_;
  std::uint64_t frame_listener_ = 0;
  bool saving_off_ = false;
};
using WorldPtr = std::shared_ptr<World>;

// Builds the world (layers, layout, strip, clouds, bird pool) and puts it into group.
WorldPtr new_world(engine::display::Group* group, double x, double y);

}  // namespace game::land
