/*
 * Turns JSON shape tables into fixture lists for physics bodies and checks the form of such
 * tables. `physicsData` maps a module name to a file, takes the document from a cache that reads
 * each file once, and builds a scaled `ShapeObject` from it. The `fixtures_or_box` calls then look
 * up a body by name or frame number and fall back to a plain box when there is no outline, so a
 * body always gets a fixture. `check_form` and `extent_of` work on a document handed to them and
 * touch neither the cache nor the log.
 */
#include "game/minigames/frame/shape_tables.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::shape_tables {

namespace ph = engine::physics;

namespace {

constexpr const char* kPrefix = "SHAPES";

// Table files read this run: the document, or none for a file that would not read.
struct Cache {
  // An entry without a document is kept too, so a file that failed is neither tried nor logged
  // again.
  std::map<std::string, std::optional<Json>> files;
  std::set<std::string> boxed;  // "file|body" already reported as drawn as a box
};

// The pointer leads into the cache. Entries of a `std::map` do not move when others are added, so
// it stays valid while the entry stands; callers must not free it.
const Json* document(const std::string& file) {
  auto& cache = globals().module<Cache>();
  auto it = cache.files.find(file);
  if (it == cache.files.end()) {
    auto doc = utils::loadTable(file, utils::Base::resource);
    if (!doc) engine::log::always(kPrefix, "cannot read the shape table " + file);
    it = cache.files.emplace(file, std::move(doc)).first;
  }
  return it->second ? &*it->second : nullptr;
}

// Infinity and NaN are refused as well, since they would slip through or spoil the comparisons
// made with these values.
bool is_number(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Answers the first fault, or an empty text for a good polygon. The coordinates are checked before
// the corners, because `at` converts them without looking at their type.
std::string check_polygon(const Json& shape, std::size_t most) {
  if (!shape.is_array() || shape.size() % 2 != 0) return "shape is not a flat list of x, y pairs";
  const std::size_t n = shape.size() / 2;
  if (n < 3 || n > most) return "polygon has " + std::to_string(n) + " vertices, not 3 to " + std::to_string(most);
  for (const auto& v : shape)
    if (!is_number(v)) return "a polygon coordinate is not a number";
  // The index wraps, so the last two rounds of the loop reach back to the first vertices and the
  // closing corners are checked too.
  auto at = [&](std::size_t i, int axis) { return shape[2 * (i % n) + std::size_t(axis)].get<double>(); };
  for (std::size_t i = 0; i < n; ++i) {
    // With y downward a positive turn at every corner runs clockwise on the screen.
    const double ax = at(i + 1, 0) - at(i, 0), ay = at(i + 1, 1) - at(i, 1);
    const double bx = at(i + 2, 0) - at(i + 1, 0), by = at(i + 2, 1) - at(i + 1, 1);
    // For the square 0,0 10,0 10,10 0,10 the first corner gives 10 * 10 - 0 * 0 = 100, which
    // passes; the reverse order gives -100. A result of 0 means a straight or repeated point and
    // is refused too. The number names the corner itself, counted from 1: with four vertices, i =
    // 3 reports vertex 1.
    if (ax * by - ay * bx <= 0) return "polygon is not convex and clockwise at vertex " + std::to_string((i + 1) % n + 1);
  }
  return {};
}

std::string check_fixture(const Json& f, std::size_t most) {
  if (!f.is_object()) return "is not an object";
  // `contains` has to come first: `[]` on a const document must not be used with a missing key.
  if (!f.contains("pe_fixture_id") || !f["pe_fixture_id"].is_string()) return "has no text pe_fixture_id";
  for (const char* key : {"density", "friction", "bounce"})
    if (!f.contains(key) || !is_number(f[key])) return std::string("has no number ") + key;
  if (f.contains("filter")) {
    const Json& filter = f["filter"];
    if (!filter.is_object()) return "filter is not an object";
    for (auto it = filter.begin(); it != filter.end(); ++it) {
      const bool group = it.key() == "groupIndex";
      if (!group && it.key() != "categoryBits" && it.key() != "maskBits") return "filter has an unknown field " + it.key();
      if (!it->is_number_integer()) return "filter " + it.key() + " is not a whole number";
      const auto v = it->get<long long>();
      // The limits are those of 16-bit fields: signed for `groupIndex`, which may be negative, and
      // unsigned for the two bit masks.
      if (group ? (v < -32768 || v > 32767) : (v < 0 || v > 65535)) return "filter " + it.key() + " is out of range";
    }
  }
  const bool has_shape = f.contains("shape"), has_radius = f.contains("radius");
  // Equal flags mean both or neither, so one comparison refuses both cases.
  if (has_shape == has_radius) return "needs either shape or radius";
  if (has_radius) return is_number(f["radius"]) && f["radius"].get<double>() > 0 ? "" : "radius is not above 0";
  return check_polygon(f["shape"], most);
}

std::vector<ph::FixtureDef> box_for(const std::string& key, double width, double height) {
  auto& cache = globals().module<Cache>();
  // `insert` reports true only for a new key, so the log gets one line per key while the box is
  // returned every time.
  if (cache.boxed.insert(key).second)
    engine::log::always(kPrefix, "no outline for " + key + ", the body is the picture's box");
  // The box takes half sizes: a picture of 40 by 30 gives 20 and 15.
  return {ph::FixtureDef::box(width / 2, height / 2)};
}

}  // namespace

std::string file_of(const std::string& module) {
  // The length test comes first because `size() - 5` would wrap around for a shorter name. A name
  // already ending in ".json" is kept whole; otherwise "data.shapes.hen" becomes
  // "data/shapes/hen.json".
  if (module.size() > 5 && module.compare(module.size() - 5, 5, ".json") == 0) return module;
  std::string file = module;
  for (auto& c : file)
    if (c == '.') c = '/';
  return file + ".json";
}

ph::ShapeTableOptions options_of(const Json& doc, double scale) {
  ph::ShapeTableOptions o;
  o.scale = scale;
  if (!doc.is_object()) return o;
  // A missing or malformed shift is passed over here without a message and leaves the default;
  // `check_form` is what reports it.
  if (auto it = doc.find("shift"); it != doc.end() && it->is_array() && it->size() == 2 && is_number((*it)[0]) &&
                                   is_number((*it)[1])) {
    o.shift_x = (*it)[0].get<double>();
    o.shift_y = (*it)[1].get<double>();
  }
  if (auto it = doc.find("mirrored"); it != doc.end() && it->is_boolean()) o.mirrored = it->get<bool>();
  return o;
}

// Only the document is cached. The table is built again on each call, so the same file can be used
// at different scales; without a scale it is 1.
std::optional<ShapeObject> physicsData(const std::string& module, std::optional<double> scale) {
  const std::string file = file_of(module);
  const Json* doc = document(file);
  if (!doc) return std::nullopt;
  auto table = ph::ShapeTable::from_json(*doc, options_of(*doc, scale.value_or(1)));
  if (!table) {
    engine::log::always(kPrefix, file + " is not a shape table");
    return std::nullopt;
  }
  return ShapeObject(std::move(*table));
}

std::vector<ph::FixtureDef> fixtures_or_box(const ShapeObject* shapes, const std::string& name, double width,
                                            double height) {
  // A null `shapes`, an unknown name and an empty list all end at the box, so the caller can pass
  // on a failed load as null.
  if (shapes && shapes->table().has(name)) {
    auto list = shapes->get(name);
    if (!list.empty()) return list;
  }
  return box_for(name, width, height);
}

std::vector<ph::FixtureDef> fixtures_or_box(const ShapeObject* shapes, int frame, bool flipped, double width,
                                            double height) {
  const std::string name = std::to_string(frame);
  if (shapes && shapes->table().has(name)) {
    // Only the outline needs `flipped`; the fallback box is the same when mirrored.
    auto list = shapes->get(frame, flipped);
    if (!list.empty()) return list;
  }
  return box_for("frame " + name, width, height);
}

// Collects every fault it can instead of stopping at the first, and an empty list means a good
// table. It ends early only where nothing further can be read: no object at all, or no usable
// `bodies`.
std::vector<std::string> check_form(const Json& doc, std::size_t max_vertices) {
  std::vector<std::string> faults;
  if (!doc.is_object()) return {"the table is not an object"};
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "bodies" && it.key() != "shift" && it.key() != "mirrored")
      faults.push_back("unknown field " + it.key());
  if (doc.contains("shift")) {
    const Json& s = doc["shift"];
    if (!s.is_array() || s.size() != 2 || !is_number(s[0]) || !is_number(s[1])) faults.push_back("shift is not two numbers");
  }
  if (doc.contains("mirrored") && !doc["mirrored"].is_boolean()) faults.push_back("mirrored is not true or false");
  if (!doc.contains("bodies") || !doc["bodies"].is_object() || doc["bodies"].empty()) {
    faults.push_back("bodies is not an object of bodies");
    return faults;
  }
  for (auto body = doc["bodies"].begin(); body != doc["bodies"].end(); ++body) {
    if (!body->is_array() || body->empty()) {
      faults.push_back("body " + body.key() + " is not a list of fixtures");
      continue;
    }
    // Fixtures are counted from 1 in the messages. Each one adds at most its first fault.
    for (std::size_t i = 0; i < body->size(); ++i)
      if (auto fault = check_fixture((*body)[i], max_vertices); !fault.empty())
        faults.push_back("body " + body.key() + " fixture " + std::to_string(i + 1) + " " + fault);
  }
  return faults;
}

// Measures polygon points only: fixtures without a `shape` list, such as circles, are skipped.
std::optional<Extent> extent_of(const Json& fixtures) {
  if (!fixtures.is_array()) return std::nullopt;
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inside out, so the first point sets all four edges: after 3,7 the extent is 3, 3, 7, 7.
  Extent e{inf, -inf, inf, -inf};
  bool any = false;
  for (const auto& f : fixtures) {
    if (!f.is_object() || !f.contains("shape") || !f["shape"].is_array()) continue;
    const Json& s = f["shape"];
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      // One bad coordinate voids the whole extent, not just its own point.
      if (!is_number(s[i]) || !is_number(s[i + 1])) return std::nullopt;
      const double x = s[i].get<double>(), y = s[i + 1].get<double>();
      e = {std::min(e.min_x, x), std::max(e.max_x, x), std::min(e.min_y, y), std::max(e.max_y, y)};
      any = true;
    }
  }
  // Without this the infinities from the start would be handed out as a size.
  if (!any) return std::nullopt;
  return e;
}

}  // namespace game::shape_tables
