#include "engine/particles/batch.hpp"

#include <gtest/gtest.h>

#include <map>

#include "engine/particles/kit.hpp"
#include "engine/render/renderer.hpp"
#include "engine/testing/harness.hpp"

namespace {

using engine::particles::Kit;
using engine::particles::Settings;
namespace display = engine::display;

// Three overlapping types (plain, additive, tinted toward an end colour) on a turned, scaled
// layer, with births and deaths going on; a second layer above it takes a moved particle.
class ParticleBatch : public ::testing::Test {
 protected:
  ParticleBatch() {
    stage = std::make_shared<display::Group>();
    layer = std::make_shared<display::Group>();
    layer->x = 60;
    layer->y = 40;
    layer->rotation = 12;
    layer->x_scale = 1.25;
    front = std::make_shared<display::Group>();
    stage->insert(layer);
    stage->insert(front);
    kit().set_stage(layer);
    const char* names[3] = {"plain", "glow", "tinted"};
    for (int i = 0; i < 3; ++i) {
      Settings s;
      s.images = {std::string("images/particles/test_") + names[i] + ".png", "images/particles/test_other.png"};
      s.width = 30 + 10 * i;
      s.height = 24;
      s.lifetime = 500;
      s.lifetime_spread = 400;
      s.speed = 60;
      s.speed_spread = 40;
      s.direction_spread = 360;
      s.alpha = 0.6;
      s.fade_out = -1;
      s.fade_out_delay = 300;
      s.spin = 90;
      s.spin_spread = 90;
      s.grow = 0.5;
      s.shape = engine::particles::Shape::disc;
      s.radius = 30;
      if (i == 1) s.blend = display::BlendMode::add;
      if (i == 2) s.tint_end = display::Color{0.2f, 0.4f, 1, 1};
      kit().create_type(names[i], s);
      const std::string e = std::string("E_") + names[i];
      kit().create_emitter(e, 100 + 60 * i, 120, 0, false, true);
      kit().attach(e, names[i], 40, 1000);
      kit().start(e);
    }
  }
  Kit& kit() { return Kit::global(h.rt()); }
  display::Pixels draw(const display::Group& root) {
    renderer->draw(root, h.rt().screen());
    return renderer->read_pixels();
  }
  static std::shared_ptr<display::Image> copy(const display::Image& im) {
    auto c = std::make_shared<display::Image>(im.file, im.width(), im.height());
    c->x = im.x;
    c->y = im.y;
    c->rotation = im.rotation;
    c->x_scale = im.x_scale;
    c->y_scale = im.y_scale;
    c->alpha = im.alpha;
    c->tint = im.tint;
    c->blend = im.blend;
    return c;
  }

  engine::testing::Harness h{engine::testing::HarnessOptions{.seed = 11, .window = true}};
  std::unique_ptr<engine::render::Renderer> renderer;
  display::GroupPtr stage, layer, front;
};

// The batches draw, in birth order, exactly what each particle's own image would draw, and
// their bounds are those images' bounds; a batch holds no per-particle object meanwhile.
TEST_F(ParticleBatch, DrawsWhatItsParticlesImagesWouldDraw) {
  ASSERT_NE(h.window(), nullptr);
  renderer = std::make_unique<engine::render::Renderer>(*h.window());
  h.frames(20);
  // Some particles get images (ended, moved, handed back) while the others stay arrays.
  auto early = kit().live_particles();
  ASSERT_GT(early.size(), 30u);
  for (std::size_t i = 0; i < early.size(); i += 5) kit().end_particle(early[i].id);
  ASSERT_TRUE(kit().move_particle(early[1].id, front));
  auto handed = kit().detach_particle(early[2].id);
  ASSERT_TRUE(handed);
  h.frames(20);  // more births and deaths, among the images and the arrays alike

  std::vector<const display::Group*> batches;
  for (const auto& c : layer->children())
    if (engine::particles::Batch::is_batch(*c)) batches.push_back(static_cast<const display::Group*>(c.get()));
  ASSERT_EQ(batches.size(), 3u);
  std::size_t in_arrays = 0;
  for (const auto* b : batches) in_arrays += static_cast<const engine::particles::Batch*>(b)->order.size();
  const auto shown = draw(*stage);
  const auto bounds = layer->content_bounds();
  EXPECT_GT(in_arrays, 50u);

  // The same particles as plain images, oldest first in each batch.
  auto live = kit().live_particles();
  auto ref_stage = std::make_shared<display::Group>();
  auto ref_layer = std::make_shared<display::Group>();
  ref_layer->x = layer->x;
  ref_layer->y = layer->y;
  ref_layer->rotation = layer->rotation;
  ref_layer->x_scale = layer->x_scale;
  ref_stage->insert(ref_layer);
  std::map<const display::Node*, display::GroupPtr> ref;
  for (const auto* b : batches) ref_layer->insert(ref[b] = std::make_shared<display::Group>());
  auto ref_front = std::make_shared<display::Group>();
  ref_stage->insert(ref_front);
  for (const auto& p : live)
    if (p.group == front.get()) ref_front->insert(copy(*p.image));
    else ref.at(p.image->parent())->insert(copy(*p.image));
  ASSERT_TRUE(ref.count(handed->parent()));
  ref.at(handed->parent())->insert(copy(*handed));  // no longer the kit's: drawn over its batch

  const auto expected = draw(*ref_stage);
  ASSERT_EQ(shown.w, expected.w);
  EXPECT_TRUE(shown.rgba == expected.rgba);
  EXPECT_TRUE(draw(*stage).rgba == shown.rgba);  // now through the images the kit handed out
  const auto ref_bounds = ref_layer->content_bounds();
  EXPECT_DOUBLE_EQ(bounds.x_min, ref_bounds.x_min);
  EXPECT_DOUBLE_EQ(bounds.y_min, ref_bounds.y_min);
  EXPECT_DOUBLE_EQ(bounds.x_max, ref_bounds.x_max);
  EXPECT_DOUBLE_EQ(bounds.y_max, ref_bounds.y_max);
}

// A kit can go before the tree that holds its batches: they draw nothing and keep no hold on
// its arrays.
TEST_F(ParticleBatch, BatchesOutliveTheirKit) {
  ASSERT_NE(h.window(), nullptr);
  renderer = std::make_unique<engine::render::Renderer>(*h.window());
  auto own = std::make_unique<Kit>(h.rt());
  auto group = std::make_shared<display::Group>();
  stage->insert(group);
  own->set_stage(group);
  own->create_type("t", *kit().settings("plain"));
  own->create_emitter("e", 100, 100);
  own->attach("e", "t", 20, 0);
  own->start("e", true);
  own->emit_now();
  auto batch = std::static_pointer_cast<engine::particles::Batch>(group->child(1));
  ASSERT_TRUE(engine::particles::Batch::is_batch(*batch));
  EXPECT_EQ(batch->order.size(), 20u);
  own.reset();
  EXPECT_EQ(batch->fields, nullptr);
  EXPECT_TRUE(batch->order.empty());
  draw(*stage);
  group->content_bounds();
}

}  // namespace
