/*
 * Calls the presets through their public functions and checks what the kit holds afterwards:
 * emitters, types, settings, particle counts and the sounds asked for. The base fixture supplies a
 * stage and records both sound hooks in lists, and two derived fixtures add pool bubbles in two
 * colours and the bubbles of bubble_particles. Tests step time with frames, 60 to the second, and
 * then count particles. Many expected numbers come from the shipped tables, so changing a rate or
 * a lifetime there can change them here.
 */
#include "game/effects/lib_particles.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/json_file.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/core_test_support.hpp"
#include "game/effects/bubble_particles.hpp"

namespace game {
namespace {

using engine::particles::Kit;
namespace display = engine::display;
namespace lp = lib_particles;

class Presets : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The stage must be in the globals before a preset is called, because create_once passes it on
    // to the kit.
    g_.stage = std::make_shared<display::Group>();
    kit().set_stage(g_.stage);
    // The hooks capture this fixture, so each test installs its own and starts with empty lists.
    lp::set_sound_hooks({[this](const std::string& n) { sounds.push_back(n); },
                         [this](const std::string& n) { loaded.push_back(n); }});
  }
  Kit& kit() { return lp::particles(); }
  std::size_t count(const std::string& emitter) { return kit().particle_count(emitter); }
  // The usual call: placed and playing. Without play a preset is made and adjusted but not
  // started.
  lp::Options at(double x, double y) {
    lp::Options o;
    o.x = x;
    o.y = y;
    o.play = true;
    return o;
  }
  // Enough for presets with fixed names. One whose names contain a suffix also needs the option
  // that supplied it.
  static lp::Options gone() {
    lp::Options o;
    o.destroy = true;
    return o;
  }
  std::vector<std::string> sounds, loaded;
};

TEST_F(Presets, EveryPresetIsMadeOnceDrivenAndDestroyed) {
  auto target = std::make_shared<display::Rect>(10, 10);
  g_.stage->insert(target);
  auto names = lp::preset_names();
  // Adding a preset to the macro list, or taking one out, has to change this number as well.
  EXPECT_EQ(names.size(), 43u);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    // One set of options serves all the presets, as each reads only those its row turns on.
    // particles_id gives the cauldron a bubble type, and emitter_id becomes part of some names.
    lp::Options o = at(160, 240);
    o.group = g_.stage;
    o.drawParent = g_.stage;
    o.target = target;
    o.emitter_id = "7";
    o.particles_id = 2;
    lp::Result r = lp::call(name, o);
    ASSERT_FALSE(r.emitter.empty());
    EXPECT_TRUE(kit().has_emitter(r.emitter));
    EXPECT_FALSE(kit().attached(r.emitter).empty());
    EXPECT_EQ(kit().emitter_node(r.emitter)->parent(), g_.stage.get());
    // A second call reuses the emitter and its types.
    EXPECT_EQ(lp::call(name, o).emitter, r.emitter);
    // The peak is kept rather than the last count, because a short burst may be over before the
    // loop ends.
    std::size_t most = 0;
    for (int i = 0; i < 70; ++i) {  // the spa bubbles start after a second
      frames(1);
      most = std::max(most, count(r.emitter));
    }
    EXPECT_GT(most, 0u);
    o = {};
    o.destroy = true;
    // The same emitter_id as before, or the suffix would lead to the name of another emitter.
    o.emitter_id = "7";
    EXPECT_TRUE(lp::call(name, o).empty());
    EXPECT_FALSE(kit().has_emitter(r.emitter));
    EXPECT_EQ(kit().particle_count(), 0u);  // particles in flight go with it
  }
  EXPECT_TRUE(lp::call("no_such_preset").empty());
}

// A preset's row that the calls cannot read as it stands is refused when the tables load, with
// one line naming it, and calls of it do nothing; the other presets load and play. Each case
// changes one shipped row: a jump splash left with one emitter (read past its list once), an
// emitter's x as text (a type error nobody caught once), and the like.
TEST_F(Presets, ABadPresetIsRefusedWithOneLineAndTheRestLoad) {
  const auto shipped = engine::native::read_json(g_.resource_dir / "data" / "particles.json");
  ASSERT_TRUE(shipped);
  Json table = *shipped;
  table["jump_water_splash"]["emitters"].erase(1);
  table["dust"]["emitters"][0]["x"] = "left";
  table["wc_dust"]["emitters"][0]["types"][0]["rate"] = "many";
  table["ship_water_ring"]["options"]["ring_one_shot"] = "yes";
  table["cauldron_bubbles"].erase("bubble_type");
  table["disco_smoke"]["emitters"][0]["repeating"] = 1;
  table["bird_feathers"]["emitters"] = Json::object();
  table["scooter_smoke"] = "smoke";
  // The changed table is written to a resource folder of its own, so the shipped files stay as
  // they are.
  const std::filesystem::path res = docs_ / "resources";
  std::filesystem::create_directories(res / "data");
  std::filesystem::copy_file(g_.resource_dir / "data" / "particles_spa.json", res / "data" / "particles_spa.json");
  ASSERT_TRUE(engine::native::write_json(res / "data" / "particles.json", table));
  // Must be switched before the first preset call of the test, since the tables are loaded once
  // and then kept.
  g_.resource_dir = res;
  // This row is in the same file as the broken ones, so it shows that a refusal does not stop the
  // rest of the table.
  lp::water_splash(at(160, 240));
  frames(1);
  EXPECT_EQ(count("E_WATERSPLASH"), 20u);
  for (const char* name : {"jump_water_splash", "dust", "wc_dust", "ship_water_ring", "cauldron_bubbles", "disco_smoke",
                           "bird_feathers", "scooter_smoke"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lines_with("particle preset " + std::string(name) + " in data/particles.json refused"), 1);
    lp::Options o = at(160, 240);
    o.particles_id = 2;
    EXPECT_TRUE(lp::call(name, o).empty());
  }
  EXPECT_FALSE(kit().has_emitter("E_DUST_CLOUD"));
  // Eight rows were changed, so eight lines in all: no other preset was refused, and the calls
  // above did not log a refusal again.
  EXPECT_EQ(lines_with("refused"), 8);
  // The other table loaded whole.
  EXPECT_FALSE(lp::spa_tea_pour(at(100, 100)).empty());
}

TEST_F(Presets, PlayStartsOnceAndStopPlayRestartsWhileEarlierParticlesLive) {
  lp::disco_smoke(at(160, 240));  // 10 per second for 5 s, puffs live 10 s
  frames(150);
  lp::disco_smoke(at(160, 240));  // running: goes on undisturbed
  // That makes 330 frames, or 5.5 s. Had the second call restarted the emitter at 2.5 s, it would
  // run until 7.5 s and the check below would fail.
  frames(180);
  EXPECT_FALSE(kit().is_running("E_DISCO_SMOKE"));  // the first schedule ended at 5 s

  lp::disco_smoke(gone());
  lp::disco_smoke(at(160, 240));
  frames(150);
  const std::size_t before = count("E_DISCO_SMOKE");
  // 10 per second over 150 frames, or 2.5 s, is 25.
  EXPECT_NEAR(double(before), 25, 2);
  lp::Options again = at(160, 240);
  again.stop = true;
  lp::disco_smoke(again);
  // 3 s into the new 5 s schedule, but 5.5 s after the first start. About 30 puffs are added, and
  // the earlier ones live 10 s, so they still count.
  frames(180);
  EXPECT_TRUE(kit().is_running("E_DISCO_SMOKE"));  // restarted at 2.5 s
  EXPECT_GE(count("E_DISCO_SMOKE"), before + 25);
}

TEST_F(Presets, ZeroPositionIsAValueAndAWipeIsRecoveredFrom) {
  lp::dust(at(50, 60));
  // Zero has to move the emitter back from 50, 60 and not be taken as "not given".
  lp::dust(at(0, 0));
  auto node = kit().emitter_node("E_DUST_CLOUD");
  EXPECT_EQ(node->x, 0);
  EXPECT_EQ(node->y, 0);
  // character_water_drops sits 5 above the y given.
  lp::character_water_drops(at(10, 100));
  EXPECT_EQ(kit().emitter_node("E_SWIM_WATER_DROPS")->y, 95);

  lp::water_splash(at(160, 240));
  frames(1);
  EXPECT_EQ(count("E_WATERSPLASH"), 20u);
  // Wiping the kit behind the module's back is allowed: the next call finds no emitter and builds
  // everything again.
  kit().wipe();
  EXPECT_FALSE(kit().has_emitter("E_WATERSPLASH"));
  lp::water_splash(at(160, 240));
  frames(1);
  EXPECT_EQ(count("E_WATERSPLASH"), 20u);
}

TEST_F(Presets, OptionsThatChangeSettingsStayUntilDestroyed) {
  lp::Options o = at(160, 240);
  o.emission_rate = 10;
  // The unknown setting must be passed over without keeping the known one from being applied.
  o.properties = {{"radius", 3}, {"no_such_setting", 1}};
  lp::water_splash(o);
  frames(1);
  // The burst follows the rate, so 10 particles appear instead of the table's 20.
  EXPECT_EQ(count("E_WATERSPLASH"), 10u);
  EXPECT_EQ(kit().get("P_WATERSPLASH", "radius"), 3);
  // Gives the first burst time to die, so the next count holds new particles only.
  frames(60);
  lp::water_splash(at(160, 240));  // a later caller gets the changed rate
  frames(1);
  EXPECT_EQ(count("E_WATERSPLASH"), 10u);
  // Destroying removes the changed attachment and type, and the next call makes them from the
  // table again, with the rate of 20.
  lp::water_splash(gone());
  lp::water_splash(at(160, 240));
  frames(1);
  EXPECT_EQ(count("E_WATERSPLASH"), 20u);

  // dust's scale returns to 1 without the option; direction_hint turns emitter and arrows.
  lp::Options d = at(0, 0);
  d.scale = 0.75;
  lp::dust(d);
  EXPECT_EQ(kit().scale("E_DUST_CLOUD"), 0.75);
  // drive writes the scale on each call of this preset, so leaving it out resets it, unlike the
  // rate above.
  lp::dust(at(0, 0));
  EXPECT_EQ(kit().scale("E_DUST_CLOUD"), 1);
  lp::Options h = at(100, 100);
  h.direction = 90;
  lp::direction_hint(h);
  EXPECT_EQ(kit().emitter_node("E_DIRECTION_HINT")->rotation, 90);
  EXPECT_EQ(kit().get("P_DIRECTION_HINT", "rotation"), 90);
  // r factors: the ship's bow waves at r × −85.
  lp::Options w = at(100, 100);
  w.r = -1;
  lp::ship_water_waves(w);
  EXPECT_EQ(kit().emitter_node("E_SHIP_WATER_WAVES")->rotation, 85);
}

TEST_F(Presets, CauldronBubblesAddColoursAndClear) {
  lp::Options o = at(160, 300);
  o.particles_id = 3;
  lp::cauldron_bubbles(o);
  // The first call attaches the type at 5 per second, and the second finds it attached and adds 5.
  lp::cauldron_bubbles(o);
  EXPECT_EQ(lp::get_emission_rate("E_CAULDRON_BUBBLES", "P_CAULDRON_BUBBLES3"), 10);
  frames(60);
  EXPECT_NEAR(double(count("E_CAULDRON_BUBBLES")), 10, 1);
  EXPECT_EQ(kit().get("P_CAULDRON_BUBBLES3", "images"), Json::array({"images/particles/bubble_3.png"}));

  // No play here: adding types works on the running emitter without starting it again.
  lp::Options s = {};
  s.add_sparkles = true;
  lp::cauldron_bubbles(s);
  EXPECT_TRUE(lp::has_particle_type("E_CAULDRON_BUBBLES", "P_CAULDRON_SPARKLES1"));
  EXPECT_TRUE(lp::has_particle_type("E_CAULDRON_BUBBLES", "P_CAULDRON_SPARKLES2"));

  lp::Options c = {};
  // For the cauldron clear detaches the types instead of removing particles, so the rate reads 0
  // while bubbles are still in the air.
  c.clear = true;
  lp::cauldron_bubbles(c);
  EXPECT_TRUE(kit().attached("E_CAULDRON_BUBBLES").empty());
  EXPECT_FALSE(kit().is_running("E_CAULDRON_BUBBLES"));
  EXPECT_EQ(lp::get_emission_rate("E_CAULDRON_BUBBLES", "P_CAULDRON_BUBBLES3"), 0);
  EXPECT_GT(count("E_CAULDRON_BUBBLES"), 0u);  // earlier bubbles finish their lives

  // The destroy lines go through debug_print, so debug is turned on for them.
  g_.zerilo_settings["debug"] = true;
  lp::cauldron_bubbles(gone());
  EXPECT_EQ(lines_with("LIB_PARTICLES (1700000000): destroy particle P_CAULDRON_BUBBLES3"), 1);
  // The sparkle types were detached above but still exist, so destroying must name both.
  EXPECT_EQ(lines_with("destroy particle P_CAULDRON_SPARKLES"), 2);
  EXPECT_FALSE(kit().has_type("P_CAULDRON_BUBBLES3"));
}

TEST_F(Presets, RingOneShotGivesOneRingAndTheNormalRateAfter) {
  lp::Options o = at(100, 100);
  // One-shot sets the ring's rate to 1, which gives a single ring.
  o.one_shot = true;
  lp::ship_water_ring(o);
  frames(60);  // a ring fades out within about 2.5 s
  EXPECT_EQ(count("E_SHIP_WATER_RING"), 1u);
  lp::Options n = at(100, 100);
  n.stop = true;
  lp::ship_water_ring(n);
  frames(61);
  EXPECT_EQ(count("E_SHIP_WATER_RING"), 3u);
  // The normal call has written the table's rate back over the 1 left by the one-shot.
  EXPECT_EQ(lp::get_emission_rate("E_SHIP_WATER_RING", "P_SHIP_WATER_RING"), 2);
}

TEST_F(Presets, BurstsAndOneShotOptions) {
  lp::ingredient_collect(at(160, 240));
  frames(1);
  EXPECT_EQ(count("E_INGREDIENT_COLLECT"), 20u);
  lp::spa_tree_particles(at(160, 240));
  frames(30);
  EXPECT_EQ(count("E_SPA_TREE_PARTICLES"), 1u);
  lp::Options c = at(160, 240);
  c.one_shot = true;
  lp::spa_candle_smoke_particles(c);
  frames(1);
  EXPECT_EQ(count("E_CANDLE_SMOKE_PARTICLES"), 3u);
  // The nose candle's wisps show in the frame of the call.
  lp::spa_nose_candle_smoke_particles(c);
  EXPECT_EQ(count("E_NOSE_CANDLE_SMOKE_PARTICLES"), 2u);
}

TEST_F(Presets, JumpSplashPartsAndSound) {
  lp::Options o = at(100, 200);
  // The splash is the first emitter and carries the dive sound, so leaving it out also leaves the
  // call silent.
  o.no_splash = true;
  lp::Result r = lp::jump_water_splash(o);
  EXPECT_TRUE(r.emitter.empty());
  EXPECT_EQ(r.second, "E_WATERSPLASH_JUMP_RINGS");
  EXPECT_FALSE(kit().has_emitter("E_WATERSPLASH_JUMP"));
  // The rings sit 10 above the given y of 200.
  EXPECT_EQ(kit().emitter_node("E_WATERSPLASH_JUMP_RINGS")->y, 190);
  EXPECT_TRUE(sounds.empty());
  lp::jump_water_splash(at(100, 200));
  // The sound is played once per call, whether or not the splash is still running.
  lp::jump_water_splash(at(100, 200));
  EXPECT_EQ(sounds, (std::vector<std::string>{"tolvy_in_water", "tolvy_in_water"}));
  lp::jump_water_splash(gone());
  EXPECT_FALSE(kit().has_type("P_WATERSPLASH_JUMP"));
  EXPECT_FALSE(kit().has_type("P_WATERSPLASH_JUMP_RINGS"));
}

TEST_F(Presets, CreationValuesAndLoadedSounds) {
  lp::Options o = at(10, 10);
  o.id = 2;
  lp::spa_smoothie_particles(o);
  // The image is chosen when the type is created, so the second id changes nothing and the picture
  // for 2 stays.
  o.id = 3;
  lp::spa_smoothie_particles(o);
  EXPECT_EQ(kit().get("P_SPA_SMOOTHIE", "images"), Json::array({"images/spa/smoothie/spill2.png"}));
  lp::Options f = at(10, 10);
  f.emitter_id = "a";
  f.width = 30;
  f.height = 10;
  lp::floater_water_ring(f);
  // The emitter_id ends up in the type's name, so each floater can have a size of its own.
  EXPECT_EQ(kit().get("P_FLOATER_WATER_RING_a", "width"), 30);
  lp::water_tank_bubbles(at(10, 10));
  // loaded has collected the load requests of all the types created so far in this test.
  EXPECT_EQ(loaded.size(), 6u);
  lp::Options s = at(10, 10);
  s.id = 2;
  lp::spa_sprinkler_particles(s);
  // The cap is the sheet's own factor; the scale and its spread are fractions of it.
  EXPECT_EQ(kit().get("P_SPA_SPRINKLER_2", "scale_cap"), 0.6);
  EXPECT_EQ(kit().get("P_SPA_SPRINKLER_2", "sheet"), "images/spa/smoothie/star.png");
  // An emitter that has not been made yet reads as not running.
  EXPECT_FALSE(kit().is_running("E_SPA_RECEPTION_AROMA"));
  lp::spa_reception_aroma(at(10, 10));
  frames(460);
  EXPECT_FALSE(kit().is_running("E_SPA_RECEPTION_AROMA"));  // not repeating without loop
  lp::Options b = at(10, 10);
  b.feather_id = 2;
  lp::bird_feathers(b);
  EXPECT_EQ(kit().get("P_BIRD_FEATHERS", "images"),
            Json::array({"images/minigames/minigame_globe_trotters/bird/2/tuft.png",
                         "images/minigames/minigame_globe_trotters/bird/2/tail.png"}));
}

TEST_F(Presets, ShowerFoamColourAndPopSparks) {
  lp::Options o = at(160, 240);
  o.color = "pink";
  lp::shower_foam(o);
  EXPECT_EQ(kit().get("P_SHOWER_FOAM_1", "images"), Json::array({"images/particles/bubble_pink.png"}));
  EXPECT_EQ(kit().get("P_SHOWER_FOAM_2", "images"), Json::array({"images/particles/foam_pink.png"}));
  frames(30);
  auto live = kit().live_particles("E_SHOWER_FOAM");
  ASSERT_FALSE(live.empty());
  // Ending a particle by hand sends the same death notice as a natural end. The sparks are counted
  // with no frame in between, so the listener must emit them at once.
  kit().end_particle(live[0].id);
  EXPECT_EQ(count("E_SHOWER_FOAM_SPARK"), 10u);
  EXPECT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].rfind("bubble_bath_0", 0), 0u);
  // Particles of other effects burst nothing.
  lp::dust(at(100, 100));
  frames(1);
  // The dust particle's death must not set off the foam's listener, which compares the emitter's
  // name.
  kit().end_particle(kit().live_particles("E_DUST_CLOUD")[0].id);
  EXPECT_EQ(sounds.size(), 1u);
  EXPECT_EQ(count("E_SHOWER_FOAM_SPARK"), 10u);
}

// Bath bombs of two colours share one spark emitter.
class PoolBubbles : public Presets {
 protected:
  void SetUp() override {
    Presets::SetUp();
    pool = std::make_shared<display::Group>();
    g_.stage->insert(pool);
    for (int c : {1, 2}) {
      // Colour 1 is placed at x 160 and colour 2 at x 220.
      lp::Options o = at(100 + 60 * c, 300);
      o.color = c;
      o.group = pool;
      o.drawParent = pool;
      lp::spa_pool_bubbles(o);
    }
    // 2.5 s, because these bubbles only start after a second.
    frames(150);
  }
  std::vector<engine::particles::LiveParticle> bubbles(int c) {
    return kit().live_particles("E_SPA_POOL_BUBBLES_" + std::to_string(c));
  }
  display::GroupPtr pool;
};

TEST_F(PoolBubbles, DestroyingOneColourKeepsTheSharedSparks) {
  ASSERT_FALSE(bubbles(2).empty());
  lp::Options d;
  d.destroy = true;
  // The colour is the suffix here, so it selects which emitter the destroy call removes.
  d.color = 1;
  lp::spa_pool_bubbles(d);
  EXPECT_FALSE(kit().has_emitter("E_SPA_POOL_BUBBLES_1"));
  EXPECT_TRUE(kit().has_emitter("E_SPA_BUBBLES_SPARK"));
  auto b = bubbles(2)[0];
  kit().end_particle(b.id);
  EXPECT_EQ(count("E_SPA_BUBBLES_SPARK"), 10u);
  EXPECT_EQ(sounds.size(), 1u);
  // The sparks widen with the bubble type's drawn width, which the pool shrinks by name.
  EXPECT_NEAR(*kit().scale("E_SPA_BUBBLES_SPARK"), b.scale * 25 / 20, 1e-9);
  kit().set("P_SPA_POOL_BUBBLES_2", "width", 10);
  // Read again because the earlier bubble is dead; this one supplies the scale for the next check.
  b = bubbles(2)[0];
  kit().end_particle(b.id);
  // The listener reads the width at the pop, so the 10 set on the live type replaces the 25.
  EXPECT_NEAR(*kit().scale("E_SPA_BUBBLES_SPARK"), b.scale * 10 / 20, 1e-9);
  // With the last colour gone nothing uses the sparks any more, so both their emitter and their
  // type go.
  d.color = 2;
  lp::spa_pool_bubbles(d);
  EXPECT_FALSE(kit().has_emitter("E_SPA_BUBBLES_SPARK"));
  EXPECT_FALSE(kit().has_type("P_SPA_BUBBLES_SPARK"));
}

TEST_F(PoolBubbles, AListenerWhoseSparksAreGoneDoesNothing) {
  // Only the spark emitter goes, while the bubbles and their listeners stay. The listener must
  // return before it plays a sound.
  kit().delete_emitter("E_SPA_BUBBLES_SPARK");
  ASSERT_FALSE(bubbles(1).empty());
  kit().end_particle(bubbles(1)[0].id);
  EXPECT_TRUE(sounds.empty());
}

TEST_F(PoolBubbles, TwoPopsInOnePassGiveTwoBurstsEachAtItsPlace) {
  auto one = bubbles(1), two = bubbles(2);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  // Every live bubble of both colours fades out in the next pass.
  for (int c : {1, 2}) {
    kit().set("P_SPA_POOL_BUBBLES_" + std::to_string(c), "fade_out", -1000);
    kit().set("P_SPA_POOL_BUBBLES_" + std::to_string(c), "fade_out_delay", 0);
  }
  // Places are noted before the pass, because the bubbles are gone after it.
  std::vector<std::pair<double, double>> places;
  for (const auto& b : one) places.emplace_back(b.x, b.y);
  for (const auto& b : two) places.emplace_back(b.x, b.y);
  const std::size_t pops = places.size();
  frames(1);
  auto sparks = kit().live_particles("E_SPA_BUBBLES_SPARK");
  // All the pops share one emitter, which is moved and started again for each within the same
  // pass. No burst may replace the one before it.
  EXPECT_EQ(sparks.size(), 10 * pops);
  EXPECT_EQ(sounds.size(), pops);
  // Each burst sits around its own bubble: every bubble has ten sparks close to it.
  for (const auto& [x, y] : places) {
    int near = 0;
    for (const auto& s : sparks)
      if (std::hypot(s.x - x, s.y - y) < 12) ++near;
    // At least ten, not exactly ten, because sparks of a neighbouring bubble can fall within the
    // same 12 units.
    EXPECT_GE(near, 10);
  }
}

class Bubbles : public Presets {
 protected:
  // Bubbles from several puffs, so there are enough to burst one by one.
  void puffs(std::size_t want) {
    // Restarts the emitter whenever its schedule has ended, until enough bubbles are alive
    // together.
    while (count("BubbleEmitter") < want) {
      if (!kit().is_running("BubbleEmitter")) kit().start("BubbleEmitter");
      frames(1);
    }
  }
  void pop() {
    auto live = kit().live_particles("BubbleEmitter");
    // A failed ASSERT returns from this helper only, and the calling test goes on. The check keeps
    // live[0] from being read on an empty list.
    ASSERT_FALSE(live.empty());
    kit().end_particle(live[0].id);
  }
};

TEST_F(Bubbles, EveryThirdPopPlaysASound) {
  bubble_particles::create();
  EXPECT_TRUE(kit().has_emitter("BubbleEmitter"));
  EXPECT_FALSE(kit().is_running("BubbleEmitter"));
  puffs(6);
  pop();
  pop();
  EXPECT_TRUE(sounds.empty());
  pop();
  EXPECT_EQ(sounds.size(), 1u);
  pop();
  pop();
  pop();
  EXPECT_EQ(sounds.size(), 2u);
  // The count starts again after each third pop, so six pops leave it at 0.
  EXPECT_EQ(bubble_particles::pop_count(), 0);
}

TEST_F(Bubbles, SparksBurstInTheBubblesGroupAndARecreateCountsAfresh) {
  bubble_particles::create();
  auto pet = std::make_shared<display::Group>();
  // The offset makes the group's coordinates differ from the stage's, so sparks put in the wrong
  // group or place would show.
  pet->x = 40;
  g_.stage->insert(pet);
  kit().set_group("BubbleEmitter", pet);
  puffs(1);
  auto b = kit().live_particles("BubbleEmitter")[0];
  pop();
  auto sparks = kit().live_particles("SparkEmitter");
  ASSERT_EQ(sparks.size(), 10u);
  EXPECT_EQ(kit().emitter_node("SparkEmitter")->parent(), pet.get());
  // These sparks take the bubble's scale as it is, without the width factor of the pool bubbles.
  EXPECT_NEAR(*kit().scale("SparkEmitter"), b.scale, 1e-9);
  for (const auto& s : sparks) EXPECT_LT(std::hypot(s.x - b.x, s.y - b.y), 6);
  // Bubbles off the screen are kept until their lives end.
  EXPECT_EQ(kit().get("Bubbles", "remove_outside"), false);

  bubble_particles::destroy();
  EXPECT_FALSE(kit().has_emitter("BubbleEmitter"));
  EXPECT_FALSE(kit().has_type("Sparks"));
  bubble_particles::destroy();  // nothing left: nothing happens
  bubble_particles::create();
  // One pop had been counted before the destroy, so 0 here shows that the count was not carried
  // over.
  EXPECT_EQ(bubble_particles::pop_count(), 0);
  puffs(3);
  pop();
  pop();
  pop();
  EXPECT_EQ(sounds.size(), 1u);
}

}  // namespace
}  // namespace game
