#pragma once
// The settings of a particle type. Every field has the default a type gets when it leaves the
// setting out. Times are ms, speeds content units per second, angles degrees (0 up, clockwise).
// Settings are also reached by name (set_setting / get_setting) with JSON values, for scripts
// and option tables; the names are the field names below.
#include <optional>
#include <string>
#include <vector>

#include "engine/display/node.hpp"

namespace engine::particles {

using Json = nlohmann::json;

// Where a particle is born around its emission point: the point itself; a random point of a line
// of length 2 × radius across the emitter's direction; a random point of a rectangle of
// emission_width × emission_height turned with the emitter; a random angle and distance up to
// the radius (disc); a random point of a circle of the radius (ring).
enum class Shape { point, line, rect, disc, ring };
bool parse_shape(const std::string& name, Shape& out);  // "point", "line", "rect", "disc", "ring"
const char* to_string(Shape s);

// A screen rectangle in content coordinates.
struct Area {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// One frame of an image sheet: its rectangle in the sheet.
struct SheetFrame {
  double x = 0, y = 0, w = 0, h = 0;
};

struct Settings {
  // Image: one file or a list to pick from at random ("images"); or an image sheet ("sheet")
  // with its frames ("sheet_frames") and the frame numbers, from 1, to pick from ("frames",
  // empty: any frame).
  std::vector<std::string> images;
  std::string sheet;
  std::vector<SheetFrame> sheet_frames;
  std::vector<int> frames;
  double width = 16, height = 16;  // drawn size at scale 1

  double lifetime = 1000, lifetime_spread = 0;  // plus a random extra up to the spread
  double speed = 0, speed_spread = 0;
  double speed_change = 0;      // each pass multiplies the speed by 1 + elapsed ms × change / 1000
  double direction_spread = 0;  // flight direction ± spread / 2 around the emitter's
  double weight = 0;            // weight × 980 units/s² downward; negative rises

  double rotation = 0, rotation_spread = 0;  // plus a random whole number up to the spread
  bool turns_with_emitter = true;            // the emitter's direction is added to the rotation
  double spin = 0, spin_spread = 0;          // degrees per second, plus a random extra
  bool faces_motion = false;                 // the image's top follows the motion; no spin
  bool faces_away = false;                   // born turned and flying away from the emitter

  double alpha = 1, alpha_spread = 0, alpha_cap = 1;
  double fade_in = 0;         // alpha per second until the fade-out delay (whole life without fade-out)
  double fade_out = 0;        // alpha per second after the fade-out delay; 0 is none
  double fade_out_delay = 0;  // ms after birth

  double scale = 1, scale_spread = 0;  // a start of 0 or less counts as 0.0001
  double grow = 0;                     // scale per second until the shrink delay (whole life without shrink)
  double scale_cap = 0;                // above 0: the scale never exceeds it
  double shrink = 0;                   // scale per second after the shrink delay; 0 is none
  double shrink_delay = 0;

  Shape shape = Shape::point;
  double radius = 0;                            // times the emitter's scale
  double emission_width = 0, emission_height = 0;  // the rect shape, times the emitter's scale

  display::BlendMode blend = display::BlendMode::normal;
  display::Color tint;                     // at birth
  std::optional<display::Color> tint_end;  // when set, the tint moves to it over the lifetime

  std::optional<Area> area;  // the screen rectangle particles live in; none: the content area
  bool remove_outside = true;
  bool bounce_x = false, bounce_y = false;  // the speed across that edge reverses instead
  double bounciness = 1;                    // 0 stops the particle at the edge

  std::vector<std::string> sounds;  // one of them, at random, plays when a particle is born
};

// Sets one setting by name; false (and a log line) for an unknown name or a value of the wrong
// kind, leaving the settings as they were. Names: the field names above. Values: numbers, true or
// false, a text or a list of texts for "images" and "sounds", [r, g, b] or [r, g, b, a] for the
// tints, [left, top, right, bottom] for "area", [[x, y, w, h], ...] for "sheet_frames", a shape
// name for "shape", "normal", "add", "multiply" or "screen" for "blend"; null clears "tint_end"
// and "area".
bool set_setting(Settings& s, const std::string& name, const Json& value);
// Reads one setting by name in the same form; nullopt for an unknown name.
std::optional<Json> get_setting(const Settings& s, const std::string& name);
// Every setting name, in the order of the fields.
const std::vector<std::string>& setting_names();

}  // namespace engine::particles
