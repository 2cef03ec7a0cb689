/*
 * Gives the treasure island's effects, play and scenery one set of names and folders and one way
 * to read the table. Code walks down the table with sec, which answers a missing section with an
 * empty object, so the fallback given at the end of the walk applies. From there look turns an
 * entry into a picture and colour turns one into a tint. The checked readers, num and pair,
 * collect an error text instead of throwing. pool_type reads the tag by which contacts and the
 * clearing of flying items tell nodes apart.
 */
#pragma once
// Shared by the treasure island's source files: its names and folders, its kit, and the readers
// of its table and of the scenery's looks and colours.
#include "game/minigames/treasure_island/treasure_island.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/pool.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_treasure_island::detail {

namespace ph = engine::physics;
namespace d = engine::display;

constexpr const char* kScene = "minigame_treasure_island";
constexpr const char* kPrefix = "MINIGAME TREASURE ISLAND";
constexpr const char* kTable = "data/minigames/minigame_treasure_island.json";
constexpr const char* kImages = "images/minigames/minigame_treasure_island/";
constexpr const char* kPirate = "images/minigames/minigame_pirate_battle/";
constexpr const char* kOutside = "images/outside/";
// These particle names serve twice, as keys in the table's particles section and as the names
// given to the particle kit. A change here needs the same change in the table.
constexpr const char* kExplosionType = "ExplosionParticles";
constexpr const char* kExplosionEmitter = "ExplosionEmmiter";
constexpr const char* kStarsType = "Stars";
constexpr const char* kStarsEmitter = "StarsEmitter";
constexpr double kPi = 3.14159265358979323846;

inline constexpr minigame_scene::Kit mini{kPrefix, kImages};
using minigame_scene::picture;
using minigame_scene::world;
using minigame_scene::particles;
using minigame_scene::tween;

// A look written [file, width, height, x?, y?, ...] in the table.
inline std::shared_ptr<d::Image> look(const Json& l, const std::string& folder, const std::string& name) {
  // An entry that is too short or has no file name gives a 1 by 1 picture, so callers can insert
  // the result without a check. Position is optional and falls back to 0, 0.
  if (!l.is_array() || l.size() < 3 || !l[0].is_string()) return picture(folder + "missing.png", 1, 1, name);
  const double x = l.size() > 3 ? l[3].get<double>() : 0, y = l.size() > 4 ? l[4].get<double>() : 0;
  return picture(folder + l[0].get<std::string>(), l[1].get<double>(), l[2].get<double>(), name, x, y);
}

// Cuts the folder and everything from the first dot: "a/b.c.png" gives "b". Without a slash the
// search returns npos, and npos + 1 wraps round to 0, so the whole name is kept.
inline std::string stem(const std::string& file) {
  auto s = file.substr(file.find_last_of('/') + 1);
  return s.substr(0, s.find('.'));
}

inline double num(const Json& j, const char* key, double fallback, std::string& error, const char* where) {
  return table_number(j, key, fallback, error, std::string(kTable) + ": " + where + ".");
}

// On failure a and b keep the values they came with, so the caller's defaults stand. Only the
// first error is recorded, and a later one does not replace it.
inline void pair(const Json& j, const char* key, double& a, double& b, std::string& error, const char* where) {
  const Json v = j.is_object() ? j.value(key, Json()) : Json();
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
    a = v[0].get<double>();
    b = v[1].get<double>();
  } else if (error.empty()) {
    error = std::string(kTable) + ": " + where + "." + key + " is not two numbers";
  }
}

// Table colours run from 0 to 255 and the display's from 0 to 1: 255, 172, 255 becomes 1, about
// 0.675, 1. The reader below answers a malformed entry with white.
inline engine::display::Color colour(const std::array<int, 3>& c) { return {float(c[0] / 255.0), float(c[1] / 255.0), float(c[2] / 255.0), 1}; }
inline engine::display::Color colour(const Json& c) {
  if (!c.is_array() || c.size() < 3) return {1, 1, 1, 1};
  return {float(c[0].get<double>() / 255.0), float(c[1].get<double>() / 255.0), float(c[2].get<double>() / 255.0), 1};
}

// The result is a reference into j or to one shared empty object, so it must not outlive j. The
// check with contains is needed because the const [] may not be used with a missing key.
inline const Json& sec(const Json& j, const char* key) {
  static const Json empty = Json::object();
  return j.is_object() && j.contains(key) ? j[key] : empty;
}

// Nodes without a text type give an empty string, never an error. clear_flying relies on this to
// leave such nodes alone.
inline const std::string& pool_type(const d::Node& n) {
  static const std::string none;
  auto it = n.props.find("type");
  if (it == n.props.end() || !it->is_string()) return none;
  return it->get_ref<const std::string&>();
}
}  // namespace game::minigame_treasure_island::detail
