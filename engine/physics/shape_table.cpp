/*
 * Reads named lists of fixtures from JSON and hands out copies by body name. `load_file` parses
 * the text and passes it to `from_json`, which runs each entry through `read_fixture` and then, if
 * asked, builds the flipped table from the finished plain one. Bad data is logged: a broken
 * fixture or body is skipped alone, while an unreadable document yields no table. After loading,
 * lookups only read the table.
 */
#include "engine/physics/shape_table.hpp"

#include <fstream>
#include <iterator>

#include "engine/core/log.hpp"
#include "engine/core/json_file.hpp"

namespace engine::physics {

namespace {

void say(const std::string& message) { log::always("PHYSICS", message); }

// A missing key and a value of the wrong type are treated alike: both give the fallback, without a
// log line.
double number(const nlohmann::json& obj, const char* key, double fallback) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_number() ? it->get<double>() : fallback;
}

std::optional<FixtureDef> read_fixture(const nlohmann::json& f, const ShapeTableOptions& o, const std::string& where) {
  if (!f.is_object()) {
    say(where + ": a fixture is not an object, skipped");
    return std::nullopt;
  }
  FixtureDef d;
  d.density = number(f, "density", d.density);
  d.friction = number(f, "friction", d.friction);
  d.bounce = number(f, "bounce", d.bounce);
  if (auto it = f.find("isSensor"); it != f.end() && it->is_boolean()) d.is_sensor = it->get<bool>();
  if (auto it = f.find("pe_fixture_id"); it != f.end() && it->is_string()) d.id = it->get<std::string>();
  if (auto it = f.find("filter"); it != f.end() && it->is_object()) {
    // Each field falls back separately to the default already in `d`, so a partial filter keeps
    // the rest.
    d.filter.category_bits = std::uint16_t(number(*it, "categoryBits", d.filter.category_bits));
    d.filter.mask_bits = std::uint16_t(number(*it, "maskBits", d.filter.mask_bits));
    d.filter.group_index = std::int16_t(number(*it, "groupIndex", d.filter.group_index));
  }
  const double s = o.scale;
  // Tested before `radius`, so a fixture with both becomes a polygon.
  if (auto it = f.find("shape"); it != f.end() && it->is_array()) {
    d.kind = ShapeKind::polygon;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const auto& v = (*it)[i];
      if (!v.is_number()) {
        say(where + ": a polygon coordinate is not a number, fixture skipped");
        return std::nullopt;
      }
      // Even positions are x, odd ones y. The shift is in unscaled units: with scale 2 and shift_x
      // 1, an x of 3 becomes 2 × (3 + 1) = 8.
      d.points.push_back(s * (v.get<double>() + (i % 2 == 0 ? o.shift_x : o.shift_y)));
    }
    return d;
  }
  if (auto it = f.find("radius"); it != f.end() && it->is_number()) {
    d.kind = ShapeKind::circle;
    // A radius is a length, so it is scaled but not shifted; only the centre below moves.
    d.radius = s * it->get<double>();
    d.offset_x = s * (number(f, "x", 0) + o.shift_x);
    d.offset_y = s * (number(f, "y", 0) + o.shift_y);
    return d;
  }
  say(where + ": a fixture has neither shape nor radius, skipped");
  return std::nullopt;
}

// Works on its own copy. Negating x also reverses the winding of the points.
FixtureDef mirror(FixtureDef d) {
  d.offset_x = -d.offset_x;
  for (std::size_t i = 0; i < d.points.size(); i += 2) d.points[i] = -d.points[i];
  return d;
}

}  // namespace

std::optional<ShapeTable> ShapeTable::from_json(const nlohmann::json& doc, const ShapeTableOptions& opts) {
  const nlohmann::json* bodies = &doc;
  // A top-level key "bodies" is taken as the wrapper, so an unwrapped table cannot have a body of
  // that name.
  if (doc.is_object() && doc.contains("bodies")) bodies = &doc["bodies"];
  if (!bodies->is_object()) {
    say("shape table: not an object of bodies");
    return std::nullopt;
  }
  ShapeTable t;
  t.scale_ = opts.scale;
  for (auto it = bodies->begin(); it != bodies->end(); ++it) {
    if (!it->is_array()) {
      say("shape table: body \"" + it.key() + "\" is not a list of fixtures, skipped");
      continue;
    }
    // Creates the entry before reading the fixtures, so a body whose fixtures all fail is still
    // known, with an empty list.
    auto& list = t.data_[it.key()];
    for (const auto& f : *it)
      if (auto d = read_fixture(f, opts, "shape table body \"" + it.key() + "\"")) list.push_back(std::move(*d));
  }
  if (opts.mirrored)
    for (const auto& [name, list] : t.data_) {
      // Copies from `data_`, where shift and scale are already applied; they must not be applied
      // twice.
      auto& copy = t.flipped_[name];
      for (const auto& d : list) copy.push_back(mirror(d));
    }
  return t;
}

std::optional<ShapeTable> ShapeTable::load_file(const std::string& path, const ShapeTableOptions& opts) {
  std::ifstream in(path);
  if (!in) {
    say("shape table: cannot open " + path);
    return std::nullopt;
  }
  // A failed parse becomes a discarded value, which the check below tells apart from a valid JSON
  // null.
  nlohmann::json doc = native::parse_json(std::string(std::istreambuf_iterator<char>(in), {}))
                           .value_or(nlohmann::json(nlohmann::json::value_t::discarded));
  if (doc.is_discarded()) {
    say("shape table: " + path + " is not valid JSON");
    return std::nullopt;
  }
  return from_json(doc, opts);
}

std::vector<FixtureDef> ShapeTable::get(const std::string& body, bool flipped) const {
  // Falls back to the plain table only when no mirrored one was built.
  const auto& source = flipped && !flipped_.empty() ? flipped_ : data_;
  auto it = source.find(body);
  if (it == source.end()) {
    say("shape table: no body \"" + body + "\"");
    return {};
  }
  return it->second;
}

std::string ShapeTable::fixture_id(const std::string& body, int index) const {
  auto it = data_.find(body);
  // The index is checked for negatives first, because the cast to an unsigned type would turn -1
  // into a huge number.
  if (it == data_.end() || index < 0 || std::size_t(index) >= it->second.size()) return {};
  return it->second[std::size_t(index)].id;
}

std::vector<std::string> ShapeTable::names() const {
  std::vector<std::string> out;
  // The map is ordered, so names come out sorted as strings: "10" before "2".
  for (const auto& [name, list] : data_) out.push_back(name);
  return out;
}

}  // namespace engine::physics
