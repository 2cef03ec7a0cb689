#pragma once
// The pool, "spa_pool": a dim hall in which the pet sits in a pool of water. Nine candles lift
// the darkness as they are lit; bath bombs colour the water with spreading rings; a tea set
// brews tea for the pet; a bucket, a soap and a sponge wash it; toys float; fireflies drift.
// The pet's reactions are the pool's pet actions, and at rest it alternates its idle with a
// touch reaction or a random one.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/containers.hpp"
#include "game/character/lib_character.hpp"
#include "game/effects/lib_mesh.hpp"
#include "game/spa/spa_frame.hpp"

namespace game::spa {

using engine::display::Node;
using engine::display::NodePtr;

const Json& pool_data();

class PoolRoom;

class PoolCandle : public lib_object::LibObject {
 public:
  int id = 0;
  bool is_on = false;
  // Lights or puts out the flame; unless instant, the darkness follows with a sound and the
  // pet's "pool_candle".
  void glow(bool on, bool instant);
  std::function<void()> changed;  // the room's darkness and action, after a toggle
};

// A prop the player picks up, drags and lets go: the fields the shared behaviour keeps.
class PoolProp : public lib_object::LibObject {
 public:
  std::weak_ptr<PoolRoom> room;
  std::string pick_sound, drop_sound;
  bool hide_shadow_on_move = false;
  std::optional<double> grab_x, grab_y;
  std::optional<double> original_x, original_y;
  double move_offset_x = 0, move_offset_y = 0;
  bool held = false;
  std::function<void()> reorder_on_snap;
  // Toys and bath bombs.
  std::string idx;
  bool in_pool = false;
  double def_width = 0;
  double rings_x_offset = 0;
};

// The carrying the pool's and the sauna's props share: the pick-up with its glide of the grab
// point under the finger and the eyes following, the follow, and the drop with its 250 ms
// return to the resting place and `reorder_on_snap` on arrival.
void carry_pick_up(PoolProp& prop, const NodePtr& part, const engine::TouchEvent& e, const std::shared_ptr<lib_character::Character>& pet);
void carry_drag(PoolProp& prop, const NodePtr& part, const engine::TouchEvent& e);
void carry_drop(PoolProp& prop, const NodePtr& part, const engine::TouchEvent& e, const std::shared_ptr<lib_character::Character>& pet);

// A colour spread of a bath bomb: one quad mesh of spiralling blots inside the water surface.
class RingEffect {
 public:
  std::shared_ptr<lib_mesh::LibMesh> mesh;
  int num_particles = 171;
  std::deque<int> available_particles;
  int color_id = 1;
  int cnt = 0;
  double time = 0;
  bool is_hiding = false;
  bool dont_stop_particles = false;
  bool already_hided_previous = false;
  int first_ring_arrived = 0;
  bool arrived[10] = {};
  double decay_interval = 1000;
  int launches = 0;  // launch runs so far
  int decay_runs = 0;
  engine::TimerId launch_timer = 0, decay_timer = 0;
  std::shared_ptr<std::function<void(double)>> tick;  // schedules the next launch
};

class Pool : public lib_object::LibObject {
 public:
  std::weak_ptr<PoolRoom> room;
  int mesh_cnt = 0;
  std::map<int, std::shared_ptr<RingEffect>> meshes;
  engine::display::SnapshotPtr water_surface;
  bool faucet_on() const;
  // The pair of splash pictures in the water's colour.
  Json get_water_particle() const;
  // Makes a ring effect of colour c for a bomb fallen at pool-local x.
  std::shared_ptr<RingEffect> bath_bomb(int color, double x);
  void hide_bath_bomb(int n, bool now, bool slow);
  void end_mesh_animation(RingEffect& r);
  void redraw();

 private:
  void launch(int n, int k);
  void decay_step(int n);
  void set_decay(RingEffect& r, double interval);
};

class PoolRoom : public lib_object::LibObject {
 public:
  std::string curr_animation;
  bool block_animations = false;
  int firefly_cnt = 0;
  int last_firefly_mode = 0, last_firefly_direction = 0;

  std::shared_ptr<lib_character::Character> get_character() const;
  std::shared_ptr<Pool> pool() const;
  void set_character_animation(const std::string& name = "pool_idle", bool force = false);
  // The darkness: clamp(0.4 - 0.1 n, 0, 1) for n lit candles, in 250 ms.
  void check_candle_filter();
  std::shared_ptr<PoolCandle> candle(int id) const;
  template <class T>
  std::shared_ptr<T> item(const std::string& key) const {
    auto it = items.find(key);
    return it == items.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }

  // The shared pick-up, drag and drop of a prop and its moving part.
  void pick_up(PoolProp& prop, const NodePtr& part, const engine::TouchEvent& e);
  void drag(PoolProp& prop, const NodePtr& part, const engine::TouchEvent& e);
  void drop(PoolProp& prop, const NodePtr& part, const engine::TouchEvent& e);
  // A toy or bath bomb let go over the water drops into it: true then, and `landed` runs on arrival.
  bool water_entry(PoolProp& prop, const engine::TouchEvent& e, double landing_y, const std::string& easing,
                   std::function<void()> landed);
  // The water splash and rings where a prop lands, the eyes recentred and the action forced.
  void land(PoolProp& prop, const std::string& action);
  // Moves a prop between the room's items and `moveable` and the pool's items and `toys`.
  void into_pool(PoolProp& prop);
  void out_of_pool(PoolProp& prop);
  void reorder_bombs();

  void spawn_new_firefly();
  void start_fireflies();
  std::shared_ptr<std::function<void(double)>> fireflies_next;  // the repeating spawn, drawn anew each time

  // What stands by the lower edge (moved down on tall screens), kept there when the window
  // takes another shape: a prop's resting place moves with it, a prop in the water or in the
  // player's hand stays where it is.
  void by_lower_edge(const NodePtr& n) { lower_edge.push_back(n); }
  void follow_lower_edge(double dy);

 private:
  std::vector<std::weak_ptr<Node>> lower_edge;
};

class SpaPool : public SpaScene {
 public:
  SpaPool();
  std::shared_ptr<PoolRoom> room() const { return std::static_pointer_cast<PoolRoom>(scene_object); }

 protected:
  lib_object::ObjectPtr construct() override;
};

// The props' makers (spa_pool_props.cpp, spa_pool_tea.cpp, spa_pool_fireflies.cpp).
void add_pool_props(PoolRoom& room);
void add_tea_set(PoolRoom& room);
std::shared_ptr<lib_object::LibObject> add_faucet(PoolRoom& room, Pool& pool);
// A picture of the pool's folder, w by h, at (x, y) in `layer`.
NodePtr pool_picture(const engine::display::GroupPtr& layer, const std::string& name, const std::string& file, double w,
                     double h, double x = 0, double y = 0);
double pool_num(const Json& j, const char* k, double f);
// A section of the pool's data file, or an empty record.
const Json& pool_section(const char* key);
// A flame layer "fire" with items "flame" and "glow" lit or put out, flickering while lit.
void switch_flame(lib_object::LibObject& owner, bool on, bool instant);
double pool_at(const Json& j, const char* k, std::size_t i, double f);
// The prop's resting place moved down on tall screens.
double tall_shift();

void register_pool(engine::scene::SceneManager& composer);

}  // namespace game::spa
