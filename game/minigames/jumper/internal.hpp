/*
 * Gives the game's sources one set of paths and type names, forgiving readers for JSON values, and
 * helpers for the bird's pictures and sprite frames. The readers return a fallback or an empty
 * string for a missing or mistyped value, so it is up to callers such as read_tables to reject
 * what they cannot use. bird_data keeps its result in a module of the globals, while bird_variant
 * looks at the lib_stats data on each call.
 */
#pragma once
// Shared by the jumper's source files: its names and folders, the table readers, the bird's
// pictures and skeleton, and the sprite sequences.
#include "game/minigames/jumper/jumper.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/input/tilt_keys.hpp"
#include "engine/native/idle_timer.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_jumper::detail {

using Json = nlohmann::json;
namespace ph = engine::physics;
namespace d = engine::display;
using minigame_scene::tween;

constexpr const char* kScene = "minigame_jumper";
constexpr const char* kPrefix = "MINIGAME JUMPER";
constexpr const char* kImages = "images/minigames/minigame_jumper/";
constexpr const char* kBirdImages = "images/minigames/minigame_globe_trotters/bird/";
constexpr const char* kBirdSkeleton = "images/minigames/minigame_globe_trotters/bird/bird_skeleton.json";
constexpr const char* kStats = "jumper_stats";
constexpr const char* kIceType = "IceFallParticles";
constexpr const char* kSparkleType = "SparkleParticles";
constexpr const char* kJumpType = "P_JUMP";
constexpr const char* kJumpEmitter = "E_JUMP";
// Height of one background rectangle. Both the first stacking in build and the leapfrog in frame
// depend on it, so the two rectangles meet without a gap.
constexpr double kBgHeight = 1710;

inline constexpr minigame_scene::Kit mini{kPrefix, kImages};
using minigame_scene::picture;
using minigame_scene::particles;

// Table colours run from 0 to 255: 255, 128, 0 becomes 1, 0.502, 0 with full alpha.
inline d::Color colour_of(const std::array<double, 3>& c) { return {float(c[0] / 255), float(c[1] / 255), float(c[2] / 255), 1}; }

inline double num(const Json& j, const char* key, double fallback = 0) {
  return j.is_object() && j.contains(key) && j[key].is_number() ? j[key].get<double>() : fallback;
}
inline std::string str(const Json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

// The bird's attachment pictures: the shared parts in "0/", a variant's own in its folder.
inline std::string bird_picture(const std::string& name, const std::string& variant) {
  if (name == "legs" || name == "eyes_on") return std::string(kBirdImages) + "0/" + name + ".png";
  // A body takes the variant's folder whatever folder its own name carries: "3/body" with variant
  // "5" gives "5/body.png". This must come before the next test, which would keep the 3. A name
  // without a folder, such as "wing", ends up as "5/wing.png".
  if (name.size() >= 6 && name.compare(1, 5, "/body") == 0) return std::string(kBirdImages) + variant + "/body.png";
  if (name.size() > 1 && name[1] == '/') return std::string(kBirdImages) + name + ".png";
  return std::string(kBirdImages) + variant + "/" + name + ".png";
}

// The bird skeleton at the jumper's scale, read once a run.
inline engine::skeleton::SkeletonDataPtr bird_data() {
  struct Cached {
    bool loaded = false;
    engine::skeleton::SkeletonDataPtr data;
  };
  auto& c = globals().module<Cached>();
  if (!c.loaded) {
    // Set before the read, so a skeleton that fails to load is logged once and not tried again;
    // callers then get a null pointer.
    c.loaded = true;
    if (auto doc = utils::loadTable(kBirdSkeleton, utils::Base::resource)) c.data = engine::skeleton::SkeletonData::read(*doc, 0.3125);
    if (!c.data) engine::log::always(kPrefix, std::string("ERROR - ") + kBirdSkeleton + " did not load");
  }
  return c.data;
}

// The living room's bird variant, 1 to 8; anything else draws the first.
inline std::string bird_variant() {
  const Json& data = lib_stats::state().data;
  const Json* v = nullptr;
  if (data.is_object() && data.contains("rooms") && data["rooms"].is_object() && data["rooms"].contains("livingroom") &&
      data["rooms"]["livingroom"].is_object() && data["rooms"]["livingroom"].contains("bird"))
    v = &data["rooms"]["livingroom"]["bird"];
  // No stored bird is a normal case and stays out of the log, unlike a wrong value.
  if (!v || v->is_null()) return "1";
  if (v->is_number()) {
    const double n = v->get<double>();
    // The value must be whole: 3 and 3.0 both give "3", while 2.5, 0 and 9 fall through to the log
    // line.
    if (n >= 1 && n <= 8 && n == std::floor(n)) return std::to_string(static_cast<int>(n));
  }
  engine::log::always(kPrefix, "rooms.livingroom.bird is not a variant from 1 to 8; the first is drawn");
  return "1";
}

inline Json sequence(const std::string& name, std::vector<int> frames, double ms, int loops) {
  return Json{{"name", name}, {"frames", frames}, {"time", ms}, {"loopCount", loops}};
}

// Both ends are included: run(3, 6) gives 3, 4, 5, 6. A from above to gives an empty list.
inline std::vector<int> run(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

}  // namespace game::minigame_jumper::detail

namespace game::minigame_jumper {

// A bird of the game at (x, y); a copy is one of the two drawn across the wrapped edges.
BirdPtr new_bird(const std::shared_ptr<MinigameJumper>& game, double x, double y, bool copy);

}  // namespace game::minigame_jumper
