#pragma once
// The smoothie bar's own pieces, which the bar's scene (spa_smoothie) and its decorating tools
// (spa_smoothie_decor) both build on: the bar's values, the glass and the bar object, the carry
// of an item under the finger and the bar's pictures.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/spa/spa_frame.hpp"

namespace game::spa {

const Json& smoothie_data();

class Blender;
class SpaSmoothie;

// What a carried item remembers: its place to return to, the finger offset and its glide.
struct Carry {
  std::optional<std::pair<double, double>> home;
  double offset_x = 0, offset_y = 0;
  bool held = false;
};

// Even-odd test of the point against the polygon of (x, y) corners.
bool inside_outline(const Json& outline, double x, double y);

// One placed decoration or stuck sprinkle as the draw order sees it.
struct DrawKey {
  bool sprinkle = false;
  double end_y = 0, time_placed = 0;
};
// The draw order, back to front, as indices into `keys`: candies and straws by their lower ends
// (higher first, then earlier), sprinkles by time, the sprinkles set among the others by time
// wherever that keeps both orders.
std::vector<std::size_t> draw_order(const std::vector<DrawKey>& keys);

class Glass : public lib_object::LibObject {
 public:
  bool can_pour = false;
  bool is_done = false;
  bool rising = false;
  bool lifted = false;
  int cup_decoration_count = 0;
  int cream_cnt = 0;      // swirls ever piped
  int particles_cnt = 0;  // sprinkles ever stuck
  // Stuck sprinkles by their 5-unit cell, oldest first.
  std::map<std::pair<int, int>, std::vector<lib_object::NodePtr>> particles_grid;
  // Placed decorations drawn by the height of their lower ends, the higher ones behind.
  void reorder_decorations();
  // True when the screen point lies on one of the cream swirls.
  bool check_in_cream(double px, double py) const;
  bool has_cream() const { return items.count("cream_1") > 0; }
  // Sticks a sprinkle's picture to the glass at its place on the screen.
  void stick_sprinkle(const lib_object::NodePtr& image, double now_ms);
  void drop(std::function<void()> landed);
  void set_color(int c);
};

class SmoothieBar : public lib_object::LibObject {
 public:
  std::optional<int> ambient_channel;
  bool pouring_finished = false;
  bool blender_released = true;
  bool blender_hided = false;
  bool decorating = false;  // the glass is in the middle and the tools are out
  bool is_pressed = false;  // shared by the home and the next button
  std::vector<lib_object::NodePtr> drops;
  std::shared_ptr<Blender> blender() const;
  std::shared_ptr<Glass> glass() const;
  void hide_plates();
  void hide_blender();
  void show_next();
  // Writes the glass's picture and the hand-off; false (and the hand-off left reset) when the
  // picture could not be made or written.
  bool save_smoothie();
  // The drops' flight and the pour watcher, once a frame; the sprinkle watcher once decorating.
  void frame(double dt_ms);
  void watch_sprinkles();
  // Sprinkles in flight: how likely each is to stick.
  std::map<std::uint64_t, double> stop_chance;
  void destroy() override;

 private:
  std::uint64_t frame_listener_ = 0;
  friend class SpaSmoothie;
};

// The pieces the bar and its decorating tools share.
namespace bar_parts {
const Json& section(const char* key);
lib_object::NodePtr picture(engine::display::Group& into, const std::string& name, const std::string& file, double w, double h,
                            double x = 0, double y = 0);
// The carry: pick-up with the glide of the grab point under the finger, following, going home.
void pick(lib_object::LibObject& owner, const lib_object::NodePtr& item, Carry& c, const engine::TouchEvent& e, double gx, double gy,
          const std::string& sound);
void follow(const lib_object::NodePtr& item, const Carry& c, const engine::TouchEvent& e);
void go_back(lib_object::LibObject& owner, const lib_object::NodePtr& item, Carry& c, const engine::TouchEvent& e,
             const std::string& sound, std::function<void()> arrived = nullptr);
}  // namespace bar_parts

}  // namespace game::spa
