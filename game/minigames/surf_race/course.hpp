#pragma once
// The surf race's course: its table (object kinds, images, outlines, sheets, ripple rings and
// the thirty sections), the pooled course objects and the placement state that lays sections,
// fill obstacles, the shore and its decorations, waves, sharks and fish ahead of the surfer.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/lib_object.hpp"

namespace game::minigame_surf_race {

using Json = nlohmann::json;

struct Point {
  double x = 0, y = 0;
};

struct SectionObject {
  std::vector<std::string> kinds;  // one kind, or the kinds one is drawn from
  double x = 0, y = 0;
  bool must = false;
  double random_x = 0, random_y = 0;
};

struct Section {
  std::vector<Point> paths;
  std::vector<SectionObject> objects;
  std::vector<int> next;
  double min_x = 0, max_x = 0;  // over path points and objects, from 0
};

struct Look {
  std::string key, file;
  double width = 0, height = 0, x = 0, y = 0;
};

struct SheetDef {
  std::string image;
  Json layout;    // for ImageSheet::make
  Json sequence;  // one sequence record
};

struct Ripple {
  double time = 1500, scale = 1.25, alpha = 1;
};

struct Marker {
  engine::display::Color colour{1, 1, 1, 1};
  double line_y = 0, label_y = 0, inset = 3;
};

// The game's table, data/minigames/minigame_surf_race.json, typed once.
struct Tables {
  std::string images = "images/minigames/minigame_surf_race/";
  int lives = 3;
  double start_speed = 3, top_speed = 5, speed_rise = 0.0003, bonus_decay = 0.005;
  double surfer_line = 100, distance_points = 10, distance_every = 500;
  double star_base = 5, star_per_speed = 2.5;
  double life_loss_wait = 1000, game_over_wait = 1000, blink_tick = 250;
  int blink_ticks = 12;
  std::string record_file = "surf_race_stats";
  // Sounds.
  std::string ambience = "surf_amb", move = "surf_move", touch = "surf_obj_touch", restart = "surf_restart",
              star = "surf_star", speed = "surf_green";
  double ambience_fade = 2000;
  std::vector<std::string> crash;
  Marker best, last;
  double marker_line_height = 2, marker_label_size = 12;
  // Kinds.
  std::vector<Look> island_look, star_look, speed_look;
  double island_radius = 47, star_radius = 13, speed_radius = 13, speed_circle_alpha = 0.7;
  std::map<int, std::vector<Look>> stone_look, buoy_look;
  std::map<int, std::vector<std::string>> stone_outlines;
  std::map<int, double> buoy_radius;
  Look post, hull;
  double rope_height = 1, rope_width = 50, post_radius = 7;
  double shore_x = 318.5;
  double shore_box_w = 62, shore_box_h = 570, shore_box_dx = 10, shore_box_dy = -285;
  std::string sparkle_image = "images/particles/sparkle_sparkle.png";
  std::map<std::string, Look> object_images;
  std::map<std::string, std::vector<double>> outlines;
  std::map<std::string, SheetDef> sheets;
  std::map<std::string, Ripple> ripples;
  std::vector<Section> sections;  // row k at k - 1
  std::string error;              // empty when the table loaded
};
const Tables& tables();
Tables read_tables(const Json& doc);
// The smallest and largest x of a row's path points and objects, starting from 0.
void section_extent(Section& s);

// An axis-aligned box by its centre and size.
struct Box {
  double x = 0, y = 0, width = 0, height = 0;
};
bool boxes_overlap(const Box& a, const Box& b);

class MinigameSurfRace;

// A pooled course object: an island, stone, buoy, boat, shore piece, decoration, wave, shark,
// fish, sea star, speed arrow or sparkle. It carries its kind in `type`.
class Piece : public lib_object::LibObject {
 public:
  std::string type;
  int color = 0;  // the variant or colour; 0 for none
  bool touched = false;
  // A sea star collected since its placement (a star scores once a placement).
  bool picked = false;
  std::shared_ptr<engine::display::Sprite> sprite;  // shark, fish, sparkle, speed arrow
  std::vector<std::shared_ptr<Piece>> decorations;  // an island's palm, towel and parasol
  std::weak_ptr<MinigameSurfRace> game;
  std::shared_ptr<std::function<void()>> ripple;  // the ring's next round

  engine::physics::BodyPtr body() const;
  void set_solid(bool solid);
  // The box the overlap tests use: centred on the object with its drawn size.
  Box box() const;
  // A star's or a speed arrow's pick-up.
  void pickup();
};
using PiecePtr = std::shared_ptr<Piece>;

// The course's placement state, fresh for each game.
struct Course {
  std::map<std::string, std::vector<PiecePtr>> pools;
  Point cursor{180, -100};
  const Section* current = nullptr;  // null: a row whose next lists all 30
  std::vector<int> recent;
  std::vector<Box> path_boxes;
  std::vector<SectionObject> objects;
  std::size_t object_index = 0;
  double start_x = 0, fill_y = 0, end_y = 0;
  bool placing = false, filling = false;
  // The shore.
  int stretch = 0;
  double shore_countdown = 0;
  double last_shore_y = -100, last_shore_height = 0;
  std::weak_ptr<Piece> last_shore;
  double deco_y = 0, deco_stop = 0;
  std::string last_deco = "none";
  bool decorating = false;
  std::weak_ptr<Piece> last_pier, last_towel, last_parasol, last_speed;
  double shark_mark = 0, fish_mark = 0;
  int made = 0;  // objects made, for their item keys
  int stone_variant = 1;  // the start-up's turn of stone and buoy variants
};

}  // namespace game::minigame_surf_race
