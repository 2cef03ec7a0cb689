#pragma once
// Treasure island: a portrait catching game. Gold, health items and bombs are thrown in high
// arcs from beyond both sides onto the chest in front of the pet; holding a finger down opens
// the lid. Gold scores and builds a combo, health heals, a caught bomb costs health and locks
// the lid for a second; gold lost in the sea costs health. The game grows harder for about two
// minutes: more bombs, shorter gaps, bursts of up to three throws and more points a coin.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/pool.hpp"

namespace game::minigame_treasure_island {

using Json = nlohmann::json;

// The game's table, data/minigames/minigame_treasure_island.json, typed where the rules read it.
struct Tables {
  double start_score = 0, start_combo = 0, start_difficulty = 10, start_health = 100;
  double bomb_damage = 25, miss_damage = 20, health_bonus = 20, health_chance = 10;
  double difficulty_cap = 25, difficulty_step = 0.1;
  double spawn_first = 600, gap_low_base = 1000, gap_low_per = 15, gap_high_base = 1200, gap_high_per = 20;
  double burst_per = 12, burst_apart = 40;
  int burst_timers = 5;
  double bomb_forced_above = 1.5, bomb_barred_below = 0.5;
  struct Launch {
    double offset_min = 25, offset_max = 70, start_y_min = 200, start_y_max = 250, start_y_shift_per = 3;
    double angle_low = 60, angle_high = 80, angle_offset_per = 10, target_near = 10, target_far = 30;
    double speed = 9, fall_per_step = 0.25, end_y = 500, correction = 50, tolerance = 2, tolerance_per_try = 5;
    double steps_per_second = 45;
    int side_lead = 3;
  } launch;
  double lid_rim = 20, centre_margin = 5;
  double points_base = 5, points_power_per = 750, points_combo_per = 150;
  double push_start = 1.5, push_per = 600, push_most = 0.5, push_across = 8, push_up = 10, push_recycle = 1000;
  double lock_time = 1000, end_after_bomb = 1000, end_after_gold = 250, clear_after = 250, recycle_caught = 500;
  double offset_base = 704, offset_per = 4;
  double item_radius = 14, bomb_gravity_scale = 0.9;
  int gold_kinds = 6;
  std::vector<std::array<int, 3>> palette;
  Json doc;  // the whole table, for the looks
  std::string error;  // empty when the table is sound
  bool ok() const { return error.empty(); }
};
const Tables& tables();
Tables read_tables(const Json& doc);

// ---- the rules, as plain functions ----

// A gold's points at difficulty d with the combo that already counts it.
int gold_points(const Tables& t, double d, int combo);
// The gap until the next spawn tick is drawn from these whole milliseconds (d before the tick).
struct Range {
  long long low = 0, high = 0;
};
Range spawn_gap(const Tables& t, double d);
// The largest burst at difficulty d.
int burst_max(const Tables& t, double d);
// Whether the next item is a bomb: `draw` from 1 to 100, `since_bomb` already counting it.
bool is_bomb(const Tables& t, double d, int draw, int since_bomb);
// The launch solver: from (x, y) aimed at target x T under `angle` degrees with starting speed
// s; answers the velocity per step of the last try and where that try came down.
struct Launch {
  double vx = 0, vy = 0, end_x = 0, speed = 0;
  int tries = 0;
};
Launch solve_launch(const Tables& t, double x, double y, double target, double angle, double s);

// A thrown item: gold, health or bomb, a sensor circle that only reports contacts.
class Item : public lib_object::LibObject {
 public:
  std::string type;  // "gold1".."gold6", "health" or "bomb"; also its pool
  bool bomb = false, health = false, picked = false;
  std::set<std::string> touching;  // tags whose contact began during this throw
  engine::physics::BodyPtr body;
  std::shared_ptr<engine::display::Sprite> sprite;  // a bomb's fuse
  void reset();
};
using ItemPtr = std::shared_ptr<Item>;

class MinigameTreasureIsland : public lib_object::LibObject {
 public:
  MinigameTreasureIsland();
  void create();
  void destroy() override;

  // The frame's calls.
  void pause_callback();
  void death_callback(const std::string& cause = "");
  void continue_callback();

  // Play.
  void spawn_tick();
  void add_item();
  void launch(Item& item);
  bool touch(const engine::TouchEvent& e);
  // One report of a contact of `item` with a static body tagged `tag`.
  void item_contact(const ItemPtr& item, const std::string& tag);
  void update_combo(bool rise);
  void change_health(double amount, const std::string& cause);
  void on_bomb_caught();
  void new_explosion(double x, double y);
  void new_sparkle(double x, double y);
  void new_splash(const Item& item);
  void frame(const engine::FrameInfo& f);

  // Pools: one first-in, first-out list per type, kept by the mini-games' pool module.
  void return_to_pool(const engine::display::NodePtr& piece);
  engine::display::NodePtr take_from_pool(const std::string& type);
  std::size_t pool_size(const std::string& type) const;
  // Every item thrown so far, in the order they were made.
  const std::vector<ItemPtr>& thrown() const { return all_items_; }

  // The scenery.
  void load_clouds();
  void add_island();
  void new_ship();
  void reset_ship();
  void animate_water(int ring);
  void create_character();
  void init_explosion_particles();
  void init_stars_particles();

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  double score = 0, difficulty = 10, health = 100;
  int combo = 0;
  bool catching = false, paused = false, out_of_health = false, resume = false, locked = false;
  bool physics_running = false;  // this game started the world and puts it back
  int items_since_bomb = 0, left_throws = 0, right_throws = 0;
  int last_sail_colour = 0;  // 1-based, 0 for none
  int spawn_ticks = 0;
  int pattern_colour = 0;    // the ship's pattern colour, 0 when hidden
  minigame_figure::MinigameFigurePtr dog;
  engine::display::GroupPtr chest;
  engine::display::NodePtr touch_area, chest_front, combo_text, flash;
  std::vector<std::string> sounds_played, clips_played;  // newest last
  // The screen: width, height and centre of the portrait view.
  double W = 320, H = 480, CX = 160, CY = 240;

 private:
  void listen(bool on);
  void sound(const std::string& name);
  void pet_clip(const std::string& clip, bool loop, bool queued = false);
  void schedule_spawn(double ms);
  void pause_spawns(bool on);
  void set_lid(bool open);
  void set_bar();
  void schedule_excitement(double ms);
  void clear_flying(double after_ms);
  engine::display::GroupPtr layer(const std::string& name) { return layers[name]; }
  std::unique_ptr<minigame_pool::Pools> pools_;
  std::vector<ItemPtr> all_items_;
  std::map<const engine::display::Node*, engine::TimerId> keyed_;  // the game's timers keyed by a piece
  std::uint64_t frame_listener_ = 0, touch_listener_ = 0;
  std::optional<double> touch_id_;
  struct Cloud {
    engine::display::NodePtr node;
    double speed = 0, base_y = 0;
    bool high = false;
  };
  std::vector<Cloud> clouds_;
  // The per-frame drift's numbers, read from the table once.
  struct Drift {
    double wrap = 250, at_fps = 30, ship_range = 50;
    long long high_jitter[2] = {-4, 5}, ship_jitter[2] = {-2, 2};
  } drift_;
  engine::display::GroupPtr ship_;
  double ship_speed_ = 0, ship_base_y_ = 362;
  std::vector<engine::display::NodePtr> rings_;
  std::vector<bool> ring_moving_;
  int water_ticks_ = 0;
  engine::display::NodePtr flag_;
  std::optional<double> previous_frame_;
};
using MinigameTreasureIslandPtr = std::shared_ptr<MinigameTreasureIsland>;

MinigameTreasureIslandPtr new_minigame_treasure_island();
void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_treasure_island
