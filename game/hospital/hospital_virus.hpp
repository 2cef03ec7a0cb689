#pragma once
// The virus game (`hospital_virus`): three to six viruses fly about the screen and bounce off its
// edges; a finger on free space blows a bubble of medicine that grows while the finger stays
// down, follows it and is pushed off the edges and the other bubbles. A virus that reaches a
// growing bubble bursts it; a bubble let go becomes a heavy ball that falls and stays. Once the
// balls cover half the playfield the viruses burst one by one and the frame's ending runs.
// The values are assets/data/hospital/virus.json; the viruses' outline is the shape table
// images/hospital/hospital_virus/virus.json and their figure the skeleton beside it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/hospital/hospital_overlay.hpp"

namespace game::hospital {

// The values of the virus game, read once from its table.
struct VirusValues {
  double start_size = 50, top_strip = 30, fill_target = 0.5, max_less = 30, reach = 25, touch_gap = 60;
  int count_min = 3, count_max = 6;
  double x_left = 50, x_right = 80, y_top = 80, y_bottom = 80;
  std::string skeleton, parts, shapes;
  double skeleton_scale = 0.25, shape_scale = 0.2;
  std::vector<std::string> skins{"green", "viola"}, animations{"1", "2"};
  std::vector<std::pair<int, int>> launch{{225, 255}, {285, 315}};
  double speed = 75, wall_kick = 10, kick = 0.2;
  // The direction search.
  int sectors = 36, tries = 34, draws = 100;
  std::vector<int> axis_sectors{0, 8, 9, 17, 18, 26, 27, 35};
  double near_left = 70, near_right = 70, near_bottom = 70, near_top = 100, min_hit = 5;
  // The bubbles.
  std::string bubble_image, medicine_image;
  double bubble_alpha = 0.5, grow_ms = 4000, medicine_grow = 0.5, pulse_ms = 1000;
  int turn_min = 8000, turn_max = 10000;
  double edge_margin = 3, overlap_less = 2, push_more = 4, guard_more = 4;
  double ball_density = 100, ball_bounce = 0.2, ball_friction = 50, ball_linear_damping = 3, ball_angular_damping = 1.5,
         ball_radius_less = 0.25, ball_alpha_ms = 250, pop_ms = 150, pop_scale = 1.5;
  // The burst and the ending.
  std::string burst_sheet;
  double burst_ms = 200, virus_scale = 1.5, swell = 1.1, swell_ms = 150, fade = 1.2, fade_ms = 100;
  double first_pop_ms = 300, each_pop_ms = 200, tail_more_ms = 300;
  int laugh_min = 2000, laugh_max = 7000;
  std::string blow_sound;
  std::vector<std::string> pop_sounds, laugh_sounds;
  static const VirusValues& get();
};

// One virus: its figure (skeleton) and body.
class Virus : public lib_object::LibObject {
 public:
  int id = 0;
  bool poped = false;
  std::optional<int> angle;  // the sector of the last successful direction search
  std::shared_ptr<engine::skeleton::Skeleton> skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> state;
  engine::physics::BodyPtr body;
  std::string skin;
  void set_animation(const std::string& name, bool loop);
  void add_animation(const std::string& name, bool loop);
  // Advances its clip by `seconds` and poses the figure.
  void update(double seconds);
};
using VirusPtr = std::shared_ptr<Virus>;

// One bubble: growing under the finger (a sensor held by a drag joint), then a heavy ball.
class Bubble : public lib_object::LibObject {
 public:
  int id = 0;
  std::string type = "new_bubble";
  bool poped = false, created = false, isFocus = false;
  int touch_id = -1;
  engine::physics::BodyPtr body;
  engine::physics::JointPtr tempJoint;
  std::shared_ptr<engine::display::Image> bubble, medicine;
  std::uint64_t frame_listener = 0;
  double size() const;  // the image's width, or the start size before it exists
};
using BubblePtr = std::shared_ptr<Bubble>;

class VirusGame : public OverlayGame {
 public:
  std::vector<VirusPtr> virus;  // in the order made; popped ones stay, marked
  int bubble_count = 0, virus_count = 0;
  double playfield_area = 0, filled_area = 0;
  bool holding = false;
  bool complete = false;
  int blow_channel = 0;
  std::shared_ptr<engine::display::Rect> touch;
  std::shared_ptr<lib_object::LibObject> hint_hand;
  bool hint_told_to_go = false;

  void build() override;
  void start() override;
  void on_destroy() override;

  VirusPtr new_virus(double x, double y);
  // A bubble at the touch, unless something is in the way; the bubble or none.
  BubblePtr new_bubble(const engine::TouchEvent& e);
  void new_direction(Virus& v, double angle);
  // The direction (degrees) the search picks for the virus; 0 without a usable hit.
  double direction_search(Virus& v);
  // The placement check at (x, y) for `b` (none while a bubble is being made); moves the point
  // off the edges and the other bubbles, and reports whether anything was in the way.
  bool collision(Bubble* b, double& x, double& y);
  void bubble_touch(Bubble& b, const engine::TouchEvent& e);
  void bubble_frame(Bubble& b);
  void pop_bubble(Bubble& b);
  void pop_virus(Virus& v);
  void drag_guard();
  void add_hint();
  // The fill in the bar's measure: 1 is the target.
  double fill_ratio() const;
  // The live bubbles and viruses, by their items.
  std::vector<BubblePtr> bubbles() const;
  BubblePtr newest_bubble() const;

 private:
  void virus_contact(Virus& v, const engine::physics::CollisionEvent& e);
  void aim(Bubble& b, double fx, double fy);
  void let_go(Bubble& b);
  void finish();
  void laugh(double delay);
  void animate_hint();
  void stop_blowing();
  void add_walls();
  // The touch area and the playfield from the view; after a change of the window's shape also
  // the walls, with what the new edges left outside brought in.
  void lay_out();
  void follow_view();
  std::uint64_t frame_listener_ = 0, contact_listener_ = 0;
  double last_frame_ms_ = -1;
};

}  // namespace game::hospital
