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
#include "game/land/land_sound.hpp"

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
  // Optional: a `set` that tells whether a bird kind fits the habitat and the time of day
  // (false: the bird stays in the pool). Without it `set` is taken to succeed.
  std::function<bool(const Json& params)> setup;
  // Optional: the bird's own speed, in units per frame; without it 2 to 4 at 30 frames a second.
  std::function<double()> random_speed;
  // The world's bookkeeping: "preload" while pooled, "fly" or "idle" while out.
  std::string current_state = "preload";
  double speed = 0, original_speed = 0, preload_x = 0, preload_y = 0;
  std::optional<double> speed_factor;
  std::function<void()> speed_callback;
};
using BirdFactory = std::function<std::shared_ptr<PoolBird>(World& world, const std::string& name)>;
BirdFactory& bird_factory();

// The brewing tables the spawner reads: the ingredients (1-based; each with `name`, `image`
// and `variations`) and the recipes (each the indices of its three ingredients). The
// brewing module fills them; empty tables grow nothing.
struct IngredientTables {
  std::vector<Json> ingredients;
  std::vector<std::vector<int>> recipes;
};
IngredientTables& ingredient_tables();

// The potion recipe book of the cooking tree; the brewing module sets it.
using RecipeBookFactory = std::function<std::shared_ptr<MapObject>(World& world)>;
RecipeBookFactory& recipe_book_factory();

// The plant of a growing-ingredient entry (its `properties` carry ingredient_id, variation and
// uuid); the brewing module sets it. Without it the entry is a bare object.
using PlantFactory = std::function<MapObjectPtr(World& world, const Record& entry)>;
PlantFactory& plant_factory();

// Starts the pet's timer in that slot (a running one is cancelled first); the callback runs
// only while the pet lives.
void start_pet_timer(lib_character::Character& pet, const std::string& slot, double ms, std::function<void()> fn);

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
  // The scroll speed while the pet sails; the ship's fast sails triple it.
  double sail_speed = 3;
  // The pet of the land room, when one is shown (set by the scene).
  std::function<CharacterPtr()> character_source;
  // A stored touch event of the last map action.
  engine::TouchEvent action_event;
  // The touched part of that action's object.
  std::string action_part;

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
  bool fling_cloud(Cloud& cloud, const engine::TouchEvent& e);
  MapObjectPtr object(const std::string& name) const;

  // ---- scrolling (world_scroll.cpp) ----
  // The touch listener of the land strip and of the sky; `taker` is the one the touch reached,
  // which holds the touch so that its later phases come back here.
  bool touch(const engine::TouchEvent& e, engine::display::Node& taker);
  void spin(std::optional<int> dir = std::nullopt);
  void walk(bool on, int face = 1, bool run = false);
  void center_camera(std::optional<double> offset = std::nullopt, std::optional<double> target_x = std::nullopt,
                     bool ignore_character = false, double speed_mult = 1);
  void enterFrame();
  double frame_factor();
  void restart_frame_clock();
  CharacterPtr get_character() const { return character_source ? character_source() : nullptr; }
  // The pet sits at a table: the potion table's or the picnic's.
  bool pet_at_table() const {
    auto pet = get_character();
    return pet && pet->current_state == "table";
  }
  double get_character_position(std::optional<double> x = std::nullopt) const;
  // Where the land reopens after a way out of it: the pet's world position, or without a pet
  // the world at the screen's centre.
  double position_to_keep() const { return get_character() ? get_character_position() : world_size - world_zero; }
  std::optional<double> content_to_world(std::optional<double> x) const;
  std::optional<double> world_to_content(std::optional<double> w) const;
  double get_distance(const std::string& key) const;
  bool in_bounds(std::optional<double> pos, const Record* section) const;
  bool can_walk(std::optional<double> pos) const;
  void start(bool on);
  void world_on_destroy();
  void on_add_scene_char(bool show);
  // A touch on the land takes the pet out of the hammock, the dog house or a bench, to x.
  void leave_place(double at_x);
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
  // The water and dust effects the pet's clips ask for ({which, value}).
  void character_particles(const Json& e);
  void check_ambient_sound(std::optional<bool> night = std::nullopt);
  std::function<void(const std::string& region, std::optional<bool> night)> ambient_check;
  // The ambience, made with the world and ended with it.
  std::unique_ptr<AmbientSound> ambient;

  // ---- map actions (world_actions.cpp) ----
  bool is_minigame_locked(const Json& action) const;
  bool on_map_object_touch(MapObject& object, const engine::TouchEvent& e, const std::string& part);
  void do_map_action(MapObject& object, const Json& action);
  // After the checks: the pet's reaction, the sound, and the object's animation or bounce.
  void proceed_map_action(MapObject& object, const Json& action);
  void show_grow_timer(MapObject& object, std::function<void()> proceed);
  bool call_world_function(const std::string& name);
  bool call_item_function(MapObject& object, const std::string& name);
  // The pet's clip for a touch of an entry with this `animation`.
  std::string touch_clip(const Json& animation) const;

  // ---- placement at land objects (world_places.cpp) ----
  bool put_character_on_toilet();
  void select_dog_house_action(bool on, std::optional<bool> night = std::nullopt);
  void select_hammock_action(bool on, std::optional<bool> night = std::nullopt);
  void _put_character_to_dog_house(const engine::TouchEvent& e);
  bool put_character_to_dog_house(bool on, bool no_camera = false);
  bool put_character_in_shower(bool on, bool direct = false);
  bool put_character_on_hanging_net(bool on, bool direct = false);
  bool put_character_on_ship(bool on);
  bool put_character_on_bench(bool on, const std::optional<Record>& section);
  void setup_picnic_place(const Json& params);
  void setup_potion_cooking(const Json& params);
  void setup_potion_eating(const Json& params);
  void show_potions_recipe(std::optional<bool> show = std::nullopt);
  // Pans the view to the object so that it arrives in about t seconds.
  void pan_camera_to(const engine::display::Node& target, double t, bool ignore_character);
  // The land room's own switch (the scene sets it): the places turn the room back on.
  std::function<void(bool on)> room_enable;
  // The bench the pet sits on (its section, with the bench's name in `idx`).
  std::optional<Record> current_bench;

  // ---- the water: sea, sharks and cliff (world_water.cpp) ----
  std::pair<bool, bool> put_character_in_sea(bool on, double dx = 0, std::optional<double> delay = std::nullopt);
  // A swimmer that reaches the end of the water where land may be walked leaves the sea there:
  // it stands on the shore, dripping.
  void come_ashore();
  void character_water_rings(bool stop = false, bool force = false, double y = 315);
  void check_water_surface(bool on);
  // False when sharks are disabled.
  bool start_sharks(bool on);
  void check_sharks();
  bool put_character_on_cliff();
  void jump_off_cliff(bool start);
  void stop_cleaning();
  bool sharks_disabled = false;
  int panic_cnt = 0;

  // ---- growing ingredients (world_ingredients.cpp) ----
  void load_ingredients_data();
  void save_growing_ingredients();
  // Where plants may grow: spots 100 apart on the ground between the obstacles.
  std::vector<double> free_ground() const;
  // A plant picked by the player: its uuid, ingredient and the touch point.
  void collect_ingredient(const std::string& uuid, int id, double x, double y);
  std::map<std::string, Json> growing_data;
  int tmp_item_counter = 0;

  // ---- birds (world_birds.cpp) ----
  // Every bird of the pool, out or not.
  std::vector<std::shared_ptr<PoolBird>> birds() const;
  // The birds that are out, in the order they came out.
  std::vector<std::shared_ptr<PoolBird>> birds_out() const;
  void preload_birds();
  std::shared_ptr<PoolBird> spawn_bird(bool skip = false, const Json& options = Json::object());
  double get_bird_fly_height() const;
  void birds_run();
  void step_birds(double ff, double d);
  std::vector<std::string> out_birds;
  int bird_counter = 0;

 private:
  // The items of a list of names, found once (null: no such item of that kind). The lists
  // grow or are cleared, and items leave the world through destroy_item, which destroys them:
  // the objects are looked up again when either size or the count of destroyed ones changed.
  template <class T>
  struct Made {
    std::vector<std::shared_ptr<T>> objects;
    std::size_t names = std::size_t(-1), items = 0, destroyed = 0;
  };
  template <class T>
  const std::vector<std::shared_ptr<T>>& made(Made<T>& cache, const std::vector<std::string>& names) {
    auto destroyed = [&cache] {
      std::size_t n = 0;
      for (const auto& o : cache.objects) n += o && o->destroyed();
      return n;
    };
    if (cache.names == names.size() && cache.items == items.size() && destroyed() == cache.destroyed) return cache.objects;
    cache.objects.clear();
    cache.objects.reserve(names.size());
    for (const auto& n : names) {
      auto it = items.find(n);
      cache.objects.push_back(it == items.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second));
    }
    cache.names = names.size();
    cache.items = items.size();
    cache.destroyed = destroyed();
    return cache.objects;
  }
  Made<MapObject> made_map_, made_sea_;
  Made<Cloud> made_clouds_;
  MapObjectPtr create_map_object(std::size_t index);
  void apply_mixins(MapObject& o);
  double screen_left() const;
  double screen_right() const;
  double last_frame_ms_ = -1;
  std::vector<std::uint64_t> listeners_;
  std::uint64_t frame_listener_ = 0, water_watch_ = 0;
  bool saving_off_ = false;
  double fling_offset_ = 0;
  int plant_counter_ = 0;
  void add_plant_entry(const Json& record);
  double tables_strip_top() const;
  int fling_dir_ = 1;
  void dive(const std::string& slot, double time_ms, double dx, double delay, bool cliff);
};
using WorldPtr = std::shared_ptr<World>;

// Builds the world (layers, layout, strip, clouds, bird pool) and puts it into group.
WorldPtr new_world(engine::display::Group* group, double x, double y);

}  // namespace game::land
