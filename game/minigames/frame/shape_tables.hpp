#pragma once
// The mini-games' collision-shape tables: data files under images/ that give each named body
// its fixtures, loaded at a scale.
//
// A table file is { "shift": [dx, dy], "mirrored": true, "bodies": { name: [fixture, ...] } }.
// The shift moves every vertex before the scale; a mirrored table also keeps a copy with every
// x negated (made after scaling), for sprites drawn facing the other way. Frame-keyed tables
// (the cat's and the crow's) name their bodies "1", "2", ... after the sheet frame shown.
//
// Tables are named as the games name them, "images.minigames.minigame_jumper.bird", or by their
// file, "images/minigames/minigame_jumper/bird.json".
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/physics/physics.hpp"
#include "engine/physics/shape_table.hpp"

namespace game::shape_tables {

using Json = nlohmann::json;

// One load of a table at one scale; every load is a separate object.
class ShapeObject {
 public:
  explicit ShapeObject(engine::physics::ShapeTable table) : table_(std::move(table)) {}

  // The named body's fixtures in table order, ready for World::add_body; empty (logged) when
  // the table lacks it.
  std::vector<engine::physics::FixtureDef> get(const std::string& name) const { return table_.get(name); }
  // A frame-keyed table: the body of that sheet frame, mirrored when `flipped`.
  std::vector<engine::physics::FixtureDef> get(int frame, bool flipped) const { return table_.get(frame, flipped); }
  // The id of the body's fixture `index`, counted from 1; the same for either orientation.
  std::string getFixtureId(const std::string& name, int index) const { return table_.fixture_id(name, index - 1); }

  const engine::physics::ShapeTable& table() const { return table_; }
  double scale() const { return table_.scale(); }

 private:
  engine::physics::ShapeTable table_;
};

// "images.minigames.minigame_jumper.bird" -> "images/minigames/minigame_jumper/bird.json"; a name
// that already ends in ".json" is taken as the file.
std::string file_of(const std::string& module);

// The shift and mirror flag a table file asks for, at the given scale.
engine::physics::ShapeTableOptions options_of(const Json& doc, double scale);

// Builds a new shape object from the named table at `scale` (none counts as 1). The file is read
// once per game run and kept; empty, with a log line, when it is missing or not a table.
std::optional<ShapeObject> physicsData(const std::string& module, std::optional<double> scale = std::nullopt);

// The body's fixtures, or when the table cannot give them (no table, no such body, nothing
// usable) a box of the picture's size, logged once per table and body.
std::vector<engine::physics::FixtureDef> fixtures_or_box(const ShapeObject* shapes, const std::string& name,
                                                         double width, double height);
std::vector<engine::physics::FixtureDef> fixtures_or_box(const ShapeObject* shapes, int frame, bool flipped,
                                                         double width, double height);

// The form every table file keeps; each fault is one line naming the body and fixture. An empty
// list means the file is sound: "bodies" an object of non-empty fixture lists; each fixture an
// object with a text "pe_fixture_id", numeric "density", "friction" and "bounce", an optional
// "filter" of whole numbers in range, and either "radius" (above 0) or "shape", a convex polygon
// of 3 to `max_vertices` vertices listed clockwise on the screen (y downward); "shift" two
// numbers; "mirrored" true or false. The mini-games' tables keep to 7 corners; the physics
// takes up to 8.
std::vector<std::string> check_form(const Json& doc, std::size_t max_vertices = 7);

// The outline's extent over every polygon of a body, in the file's own units (before shift
// and scale).
struct Extent {
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};
std::optional<Extent> extent_of(const Json& fixtures);

}  // namespace game::shape_tables
