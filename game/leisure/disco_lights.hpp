#pragma once
// The disco's light show: coloured light under the dance floor, glows on the side walls, an
// equaliser and a bouncing microphone on the DJ console (they follow the music's "beat"), a
// 6 by 6 light wall whose cells change colour in sweeping waves, and reflectors whose beams
// swing. Every effect rests until `start(true)` and fades to the off colour on `start(false)`;
// each one's tweens and timers are its own and go with it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "game/core/lib_object.hpp"

namespace game::disco_lights {

using engine::display::Color;

// A colour given as a palette index (1..7) or as a colour of its own.
struct Paint {
  std::optional<int> index;
  std::optional<Color> colour;
};

const std::vector<Color>& palette();
Color off_colour();
// The index that follows `current` in the palette: 1 after the last, 1 when there is none.
int next_index(std::optional<int> current);

// One wave of the light wall: the step of each cell (rows from the bottom) and the cell whose
// change starts the next wave.
struct WavePattern {
  std::string name;
  int steps[6][6] = {};
  int next_r = 6, next_c = 6;
};
const std::vector<WavePattern>& wave_patterns();
double step_ms();

// Paints a node's tint at once, or over `time` ms with in-sine easing after `delay`; the
// tween is the owner's, in the owner's slot.
void tint_to(const lib_object::ObjectPtr& owner, const std::string& slot, const engine::display::NodePtr& node, Color c,
             double time, double delay, std::function<void()> done);

// The floor's three light images, laid beneath the floor's own pictures.
class FloorLights : public lib_object::LibObject {
 public:
  FloorLights();
  bool stopped = true;
  bool is_on = false;
  std::map<std::string, int> curr_col_id;
  void start(bool on);
  void turn_off(bool fade);
  // The image's colour: the paint, or its next palette colour; then, unless stopped, the
  // next change of the same image at once with the same time.
  void set_color(const std::string& image, std::optional<Paint> paint, double delay = 0, std::function<void()> done = nullptr,
                 double time = 50);
  Paint next_color(const std::string& image);
};
std::shared_ptr<FloorLights> add_floor_light_functions(lib_object::LibObject& floor);

// The side walls' glows and the ceiling panels, in the wall's front.
void add_wall_glow_functions(lib_object::LibObject& wall, const nlohmann::json& extras);

// An equaliser meter: a sprite of ten levels; sequence "n" jumps to level n and falls back.
class EqMeter : public engine::display::Sprite {
 public:
  EqMeter();
  void bounce(bool on);
  void start_play(bool on);
};

// The console's meters and microphone, jumping on every beat while on.
class DjConsole : public lib_object::LibObject {
 public:
  DjConsole(lib_object::LibObject& desk);
  ~DjConsole() override;
  bool is_on = false, is_playing = false;
  std::optional<double> mic_y;
  std::vector<std::shared_ptr<EqMeter>> meters;
  void start(bool on);
  void beat();
  void start_play(bool on);
  void bounce_mic();
  void destroy() override;

 private:
  std::weak_ptr<engine::display::Node> mic_, shadow_;
  std::uint64_t listener_ = 0;
};
std::shared_ptr<DjConsole> add_dj_desk_functions(lib_object::LibObject& desk);

// One lamp of the light wall.
class WallLight : public lib_object::LibObject {
 public:
  explicit WallLight(double size);
  std::optional<int> curr_col_id;
  std::shared_ptr<engine::display::Image> light;
  // After the delay the lamp takes the colour at once and `done` runs; a new call cancels a
  // pending one.
  void set_color(Paint paint, double delay = 0, std::function<void()> done = nullptr);
};

class LightWall : public lib_object::LibObject {
 public:
  LightWall();
  bool stopped = true, is_on = false;
  std::optional<int> curr_col_id;
  std::shared_ptr<WallLight> cell(int r, int c) const;
  void start(bool on);
  // One wave in the paint (or the next colour) and pattern (or one drawn at random); its last
  // cell starts the next, unless the wall was stopped.
  void waterfall(std::optional<Paint> paint, std::optional<int> pattern);
  Paint next_color();

 private:
  void wave(Paint paint, int pattern, std::optional<int> pattern_arg, bool last_wave);
};
std::shared_ptr<LightWall> new_light_wall();

struct BeamParams {
  int beams_cnt = 2;
  double min_r = 0, max_r = 60, light_height = 200, beam_length = 170;
  std::optional<int> color_id;
};

class LightBeam : public lib_object::LibObject {
 public:
  explicit LightBeam(BeamParams p);
  BeamParams params_;
  bool is_on = false;
  struct BeamState {
    std::shared_ptr<engine::display::Image> image;
    std::optional<int> curr_col_id;
  };
  std::vector<BeamState> beams;
  void start(bool on);
  void move_beam(int i, bool on);
  void set_color(int i, std::optional<Paint> paint);
};
std::shared_ptr<LightBeam> new_light_beam(BeamParams p);

// The angle (clamped to +-89) and scale (clamped to 0.01..10) of a beam reaching `light_height`.
double beam_scale(double angle, double light_height, double beam_length);

}  // namespace game::disco_lights
