// The kit's clean-up when a scene is left: every type and emitter goes, the update goes on, and
// the owners that keep emitters by name (the pet, the room presets) make theirs anew.
#include <gtest/gtest.h>

#include "engine/particles/kit.hpp"
#include "game/character/character_test_support.hpp"
#include "game/effects/lib_particles.hpp"

namespace game::testing {
namespace {

namespace lp = lib_particles;

class KitCleanUp : public PetTest {
 protected:
  engine::particles::Kit& kit() { return lp::particles(); }
  void foam(const engine::display::GroupPtr& room) {
    lp::Options o;
    o.x = 200;
    o.y = 150;
    o.group = room;
    o.play = true;
    lp::shower_foam(o);
  }
};

TEST_F(KitCleanUp, EverythingGoesTheUpdateRunsOnAndOwnersMakeTheirEmittersAnew) {
  auto pet = make_pet();
  auto room = std::make_shared<engine::display::Group>();
  stage_->insert(room);
  pet->play_any_particles("DropsEmitter");
  foam(room);
  frames(20);
  ASSERT_GT(kit().particle_count("DropsEmitter"), 0u);
  ASSERT_GT(kit().particle_count("E_SHOWER_FOAM"), 0u);

  lp::clean_up();
  EXPECT_FALSE(kit().has_emitter("DropsEmitter"));
  EXPECT_FALSE(kit().has_emitter("E_SHOWER_FOAM"));
  EXPECT_FALSE(kit().has_type("P_SHOWER_FOAM_1"));
  EXPECT_EQ(kit().particle_count(), 0u);
  EXPECT_EQ(room->num_children(), 0u);  // no batch group left behind

  // The pet's drops and the room's foam come back where they were, and move and die as before.
  pet->play_any_particles("DropsEmitter");
  foam(room);
  ASSERT_TRUE(kit().has_emitter("DropsEmitter"));
  EXPECT_EQ(kit().emitter_node("DropsEmitter")->parent(), pet->layers["char_front"].get());
  EXPECT_EQ(kit().emitter_node("E_SHOWER_FOAM")->parent(), room.get());
  const double before = kit().now_ms();
  frames(20);
  EXPECT_GT(kit().now_ms(), before);  // the per-frame update still runs
  EXPECT_GT(kit().particle_count("DropsEmitter"), 0u);
  auto live = kit().live_particles("E_SHOWER_FOAM");
  ASSERT_FALSE(live.empty());
  const double y0 = live.front().y;
  const auto id = live.front().id;
  frames(30);
  ASSERT_TRUE(kit().is_live(id));
  EXPECT_NE(kit().live_particles("E_SHOWER_FOAM").front().y, y0);
  frames(60 * 12);  // the foam's schedule and lives have run out
  EXPECT_EQ(kit().particle_count("E_SHOWER_FOAM"), 0u);

  // The pet lets go of the drops it made the second time.
  pet->destroy();
  EXPECT_FALSE(kit().has_emitter("DropsEmitter"));
}

}  // namespace
}  // namespace game::testing
