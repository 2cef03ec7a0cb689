/*
 * Answers sheet and sequence lookups from two JSON files, which are read together on the first
 * lookup and kept in a module of globals(). The public functions go through tables() and return
 * Json by value, so callers never hold a reference into the stored tables.
 */
#include "game/core/sprite_sheets_def.hpp"

#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::sprite_sheets_def {

namespace {

struct Tables {
  bool loaded = false;
  Json getters = Json::object();
  Json sprites = Json::object();
};

// A file that is unreadable or not an object is logged and becomes an empty object, so later
// lookups find nothing and answer null.
Json read(const std::string& name) {
  auto j = utils::loadTable("data/" + name, utils::Base::resource);
  if (!j || !j->is_object()) {
    utils::debug_print("SPRITE SHEETS", "ERROR: cannot read " + name);
    return Json::object();
  }
  return *j;
}

Tables& tables() {
  auto& t = globals().module<Tables>();
  if (!t.loaded) {
    t.getters = read("sprite_sheets_def.json");
    t.sprites = read("sprite_sheets_def_sprites.json");
    // Set even when a read failed: the error is logged once and the file is not tried again at
    // each lookup.
    t.loaded = true;
  }
  return t;
}

}  // namespace

Json sprite_module(const std::string& name) {
  // The prefix "sprites." has 8 characters, so "sprites.sprite_fire" becomes "sprite_fire"; a name
  // without it is used unchanged.
  std::string key = name.rfind("sprites.", 0) == 0 ? name.substr(8) : name;
  auto& s = tables().sprites;
  auto it = s.find(key);
  return it == s.end() ? Json() : *it;
}

Json get(const std::string& getter) {
  auto& g = tables().getters;
  auto it = g.find(getter);
  return it == g.end() ? Json() : *it;
}

// With a list of 3, index 3 answers list[2], while 0 and 4 answer null. An unknown getter or an
// answer that is not a list gives null as well.
Json get(const std::string& getter, int index) {
  Json list = get(getter);
  if (!list.is_array() || index < 1 || std::size_t(index) > list.size()) return Json();
  return list[std::size_t(index - 1)];
}

const std::vector<std::string>& getter_names() {
  static const std::vector<std::string> names = {
      "getFleasSheetData", "getFleasSequencesData", "getFleasSplashData", "getStomachSplashData",
      "getTouchCircleData", "getTouchCircleSequence", "getSleepyBeeData", "getAngryBeeData",
      "getBushLeavesData", "getButterflyData", "getSliderSheetData", "getBugsSheetData",
      "getBugsSequences", "getBugSmashData", "getBugSmashSequences", "getBrickShineData",
      "getBirdFeathersData", "getBirdFeatherSequences", "getBubblesSheetDataNew", "getBubblesSheetDataOld",
      "getBubblesSequences", "getTopViewData", "getCrossyPlayerSequences", "getSurfSequencesData",
      "getStarSpriteSheetData", "getSplashData", "getWaterSplashData", "getWaterSplashSequences",
      "getBombExplosionData", "getBombExplosionSequences", "getSparkleParticlesData",
      "getSparkleParticlesSequence", "getBlackCatSheetData", "getBlackBirdSheetData",
      "getCandyShineSheetData", "getFlyBalloonsSheetData", "getPopBalloonsSheetData",
      "getLostLifeSheetData", "getLudoCharacterData", "getLudoPlayerSequences",
      "getExplodingPlanetData", "getRocketSheetData", "getBlackHoleData", "getTapBugsData",
      "getPianoTilesData", "getFishFlockData", "getFishFlockSequences"};
  return names;
}

}  // namespace game::sprite_sheets_def
