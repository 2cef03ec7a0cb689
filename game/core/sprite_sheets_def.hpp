#pragma once
// Where each frame of an image sheet lies and which frames make which animation, read from
// data files: assets/data/sprite_sheets_def.json (the getters' answers) and
// assets/data/sprite_sheets_def_sprites.json (the sprite modules that add_image loads by
// name: {"sheet", "sequenceData"}). Every call answers a fresh copy, so a caller that
// changes what it got changes nothing for the others.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game::sprite_sheets_def {

using Json = nlohmann::json;

// A sprite module by name ("sprite_fire" or "sprites.sprite_fire"); null when unknown.
Json sprite_module(const std::string& name);
// The answer stored for a getter; null when unknown. With an index (1-based), the entry of
// a list answer.
Json get(const std::string& getter);
Json get(const std::string& getter, int index);

inline Json getFleasSheetData() { return get("getFleasSheetData"); }
inline Json getFleasSequencesData() { return get("getFleasSequencesData"); }
inline Json getFleasSplashData() { return get("getFleasSplashData"); }
inline Json getStomachSplashData() { return get("getStomachSplashData"); }
inline Json getTouchCircleData() { return get("getTouchCircleData"); }
inline Json getTouchCircleSequence() { return get("getTouchCircleSequence"); }
inline Json getSleepyBeeData() { return get("getSleepyBeeData"); }
inline Json getAngryBeeData() { return get("getAngryBeeData"); }
inline Json getBushLeavesData() { return get("getBushLeavesData"); }
inline Json getButterflyData() { return get("getButterflyData"); }
inline Json getSliderSheetData() { return get("getSliderSheetData"); }
inline Json getBugsSheetData(int kind) { return get("getBugsSheetData", kind); }
inline Json getBugsSequences(int kind) { return get("getBugsSequences", kind); }
inline Json getBugSmashData() { return get("getBugSmashData"); }
inline Json getBugSmashSequences(int kind) { return get("getBugSmashSequences", kind); }
inline Json getBrickShineData() { return get("getBrickShineData"); }
inline Json getBirdFeathersData() { return get("getBirdFeathersData"); }
inline Json getBirdFeatherSequences(int colour) { return get("getBirdFeatherSequences", colour); }
inline Json getBubblesSheetDataNew() { return get("getBubblesSheetDataNew"); }
inline Json getBubblesSheetDataOld() { return get("getBubblesSheetDataOld"); }
inline Json getBubblesSequences(int index) { return get("getBubblesSequences", index); }
inline Json getTopViewData() { return get("getTopViewData"); }
inline Json getCrossyPlayerSequences() { return get("getCrossyPlayerSequences"); }
inline Json getSurfSequencesData() { return get("getSurfSequencesData"); }
inline Json getStarSpriteSheetData() { return get("getStarSpriteSheetData"); }
inline Json getSplashData() { return get("getSplashData"); }
inline Json getWaterSplashData() { return get("getWaterSplashData"); }
inline Json getWaterSplashSequences() { return get("getWaterSplashSequences"); }
inline Json getBombExplosionData() { return get("getBombExplosionData"); }
inline Json getBombExplosionSequences() { return get("getBombExplosionSequences"); }
inline Json getSparkleParticlesData() { return get("getSparkleParticlesData"); }
inline Json getSparkleParticlesSequence() { return get("getSparkleParticlesSequence"); }
inline Json getBlackCatSheetData() { return get("getBlackCatSheetData"); }
inline Json getBlackBirdSheetData() { return get("getBlackBirdSheetData"); }
inline Json getCandyShineSheetData() { return get("getCandyShineSheetData"); }
inline Json getFlyBalloonsSheetData() { return get("getFlyBalloonsSheetData"); }
inline Json getPopBalloonsSheetData() { return get("getPopBalloonsSheetData"); }
inline Json getLostLifeSheetData() { return get("getLostLifeSheetData"); }
inline Json getLudoCharacterData() { return get("getLudoCharacterData"); }
inline Json getLudoPlayerSequences() { return get("getLudoPlayerSequences"); }
inline Json getExplodingPlanetData() { return get("getExplodingPlanetData"); }
inline Json getRocketSheetData() { return get("getRocketSheetData"); }
inline Json getBlackHoleData() { return get("getBlackHoleData"); }
inline Json getTapBugsData() { return get("getTapBugsData"); }
inline Json getPianoTilesData() { return get("getPianoTilesData"); }
inline Json getFishFlockData() { return get("getFishFlockData"); }
inline Json getFishFlockSequences() { return get("getFishFlockSequences"); }

// Every getter name the data file must answer.
const std::vector<std::string>& getter_names();

}  // namespace game::sprite_sheets_def
