/*
 * Steps time forward with frame and run_for and looks at the nodes in a private group to check
 * when notices appear, move and vanish. The expected times follow from the default 250 ms pop, 100
 * ms hold and 250 ms fade.
 */
#include "game/core/osd.hpp"

#include "engine/display/text.hpp"
#include "game/core/toolkit_test_support.hpp"

namespace game::osd {
namespace {

class OsdTest : public testing::ToolkitTest {
 protected:
  std::shared_ptr<engine::display::Group> layer = std::make_shared<engine::display::Group>();
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (auto& c : layer->children())
      if (auto* t = dynamic_cast<engine::display::Text*>(c.get())) out.push_back(t->text);
    return out;
  }
};

TEST_F(OsdTest, CopiesStartApartFromTheRecordAsItIsThen) {
  auto p = std::make_shared<Params>();
  p->group = layer;
  p->cnt = 3;
  p->cnt_delay = 200;
  p->text = "+ 5";
  show(p);
  EXPECT_TRUE(texts().empty());  // even the first copy comes on a later frame
  p->text = "first";
  frame();
  EXPECT_EQ(texts(), (std::vector<std::string>{"first"}));
  p->text = "second";
  // The copies are due at 0, 200 and 400 ms, so the second is still missing here and present 20 ms
  // later.
  run_for(170);  // 187 ms after the call
  EXPECT_EQ(texts().size(), 1u);
  run_for(20);
  EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(pending_count(), 1u);
  p->text = "third";
  run_for(200);
  EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second", "third"}));
  run_for(700);  // each lives 600 ms
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(live_count(), 0u);
}

TEST_F(OsdTest, DestroyCancelsPendingCopiesAndShowWorksAgain) {
  auto p = std::make_shared<Params>();
  p->group = layer;
  p->cnt = 3;
  p->cnt_delay = 200;
  show(p);
  run_for(50);
  EXPECT_EQ(live_count(), 1u);
  destroy();
  EXPECT_TRUE(layer->children().empty());
  // Long enough to pass 200 and 400 ms, when the two cancelled copies would have appeared.
  run_for(600);
  EXPECT_TRUE(layer->children().empty());
  p->cnt = 1;
  show(p);
  run_for(50);
  EXPECT_EQ(layer->num_children(), 1u);
}

TEST_F(OsdTest, RiseDelayAndACallersObject) {
  auto obj = std::make_shared<engine::display::Image>("coin.png", 10, 10);
  layer->insert(obj);
  auto p = std::make_shared<Params>();
  p->obj = obj;
  p->group = layer;
  p->y = 100;
  p->delay = 500;
  show(p);
  EXPECT_FALSE(obj->is_visible);
  run_for(450);
  EXPECT_FALSE(obj->is_visible);
  EXPECT_DOUBLE_EQ(obj->x_scale, 0.01);
  run_for(70);
  EXPECT_TRUE(obj->is_visible);
  // About 320 ms into a 600 ms rise from 100 to 50, so y lies strictly between the two.
  run_for(300);  // popped (250 ms) and rising
  EXPECT_DOUBLE_EQ(obj->x_scale, 1);
  EXPECT_LT(obj->y, 100);
  EXPECT_GT(obj->y, 50);
  // Passes the end of the notice at 500 + 600 = 1100 ms; the node has left its group but keeps its
  // final height.
  run_for(400);
  EXPECT_EQ(obj->parent(), nullptr);
  EXPECT_NEAR(obj->y, 50, 1e-9);

  auto fixed = std::make_shared<Params>();
  fixed->group = layer;
  fixed->fixed = true;
  fixed->y = 30;
  show(fixed);
  // After the pop and before the end at 600 ms, so the notice is still there to measure.
  run_for(400);
  ASSERT_EQ(layer->num_children(), 1u);
  EXPECT_DOUBLE_EQ(layer->child(0)->y, 30);
}

}  // namespace
}  // namespace game::osd
