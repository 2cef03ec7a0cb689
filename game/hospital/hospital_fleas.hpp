#pragma once
// The fleas game (`hospital_fleas`): the pet's fur in close-up, five waving layers of hair in
// its fur colour. Fleas jump out of the fur in waves and fall back; a touch that begins on one
// smashes it for a point (two for a baby). A bomber's smash blasts the fleas around it, a
// queen's releases three babies, and the waves come faster over five levels. At 100 points the
// bar is full and the pet is cured.
#include <memory>
#include <string>

#include "engine/display/sprite.hpp"
#include "engine/physics/physics.hpp"
#include "game/hospital/hospital_treatment.hpp"

namespace game::hospital {

// One flea kind of the table.
struct FleaKind {
  std::string name;
  bool is_bomb = false, is_queen = false;
  double density = 1;
};
const FleaKind& flea_kind(int index);  // 1..5; out of range: kind 1

// The fur colour to draw: 1..10, anything else (none, 11, a bad value) as 1.
int fur_row(const Json* color);

class Flea : public lib_object::LibObject {
 public:
  int index = 1;
  double flea_scale = 1;
  bool is_kid = false, is_bomb = false, is_queen = false;
  bool gone = false;  // smashed, blasted or walled: never counted again
  int layer = 1;
  std::shared_ptr<engine::display::Sprite> jump_sprite;
  engine::physics::BodyPtr body;
  std::uint64_t touch_listener = 0;
  void splash();
};
using FleaPtr = std::shared_ptr<Flea>;

class FleasGame : public TreatmentOverlay {
 public:
  FleasGame();
  // Game state.
  int points_total = 1;
  int flea_counter = 0;
  int current_level = 1;
  double current_spawn_time = 1800;
  int current_threshold = 30;
  double last_wave_delay = 0;  // the next-wave delay last drawn

  std::string background_image() const override;
  void build_game() override;

  void animate_hair(const NodePtr& layer);
  void add_walls();
  void init_bursts();
  // One wave, then the next after its drawn delay.
  void spawn_wave();
  // One flea from side 1..4, or a baby at (x, y) with side 0; null when none was made.
  FleaPtr spawn(int side, double x = 0, double y = 0);
  FleaPtr add_new_flea(const std::string& name, int kind);
  // A touch that began on the flea.
  void smash(const FleaPtr& flea);
  void blast(const FleaPtr& bomber);
  // The flea met a blast: its points, no level change.
  void blast_kill(const FleaPtr& flea);
  void wall_kill(const FleaPtr& flea);
  void show_osd_score(int score, double x, double y);
  GroupPtr hair_group(int layer) const;
  FleaPtr flea(const std::string& name) const;
  // The kind drawn for a new flea (exposed for the tests of the odds).
  int draw_kind();

  void destroy() override;

 private:
  void drop_flea(const FleaPtr& flea);
  void level_check();
  void burst(const std::string& which, const FleaPtr& flea);
  double wave_delay(double lo, double hi);
  std::uint64_t jump_sound_timer_ = 0;
};

}  // namespace game::hospital
