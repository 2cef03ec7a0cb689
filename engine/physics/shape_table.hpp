#pragma once
// Collision-shape tables: named bodies, each a list of fixtures, loaded from JSON data.
//
// The document maps a body name to its fixtures (directly, or under "bodies"):
//   { "virus": [ { "pe_fixture_id": "", "density": 10, "friction": 0, "bounce": 1,
//                  "filter": { "categoryBits": 1, "maskBits": 65535, "groupIndex": 0 },
//                  "shape": [59, -39, -71, 52, ...] }, ... ], ... }
// A fixture has either "shape" (a flat polygon list about the body's centre, content units) or
// "radius" (a circle, centred at an optional "x", "y"), and may say "isSensor". A filter that
// leaves out a field keeps the physics default for it.
//
// Loading takes a scale, a shift applied to every vertex before scaling, and can add a copy
// mirrored left to right (every x negated after scaling), which `get` returns when asked for
// the flipped body.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/physics/physics.hpp"

namespace engine::physics {

struct ShapeTableOptions {
  double scale = 1;
  double shift_x = 0, shift_y = 0;
  bool mirrored = false;
};

class ShapeTable {
 public:
  // Empty (with a log line) when the document is not a table of bodies.
  static std::optional<ShapeTable> from_json(const nlohmann::json& doc, const ShapeTableOptions& opts = {});
  static std::optional<ShapeTable> load_file(const std::string& path, const ShapeTableOptions& opts = {});

  // The fixtures of one body, ready for World::add_body; empty (with a log line) when unknown.
  // `flipped` takes the mirrored copy (the plain one when the table has none).
  std::vector<FixtureDef> get(const std::string& body, bool flipped = false) const;
  // Tables keyed by sprite frame number.
  std::vector<FixtureDef> get(int frame, bool flipped = false) const { return get(std::to_string(frame), flipped); }
  // The fixture's id (index from 0); the same for the mirrored copy.
  std::string fixture_id(const std::string& body, int index) const;
  bool has(const std::string& body) const { return data_.count(body) != 0; }
  bool has_mirrored() const { return !flipped_.empty(); }
  std::vector<std::string> names() const;
  double scale() const { return scale_; }

 private:
  std::map<std::string, std::vector<FixtureDef>> data_, flipped_;
  double scale_ = 1;
};

}  // namespace engine::physics
