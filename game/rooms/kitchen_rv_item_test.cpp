// The video food box played as a player does: its tap opens the HUD's reward-for-video dialog,
// whose video button asks the ads for the food's video; the food comes only for a video watched
// to its end.
#include "game/rooms/kitchen_rv_item.hpp"

#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/rooms/kitchen_table.hpp"
#include "game/state/items_def_food.hpp"

namespace game::rooms::testing {
namespace {

namespace inv = home_lib_inventory;
constexpr int kToast = 15;

class VideoBox : public home_lib_interface::testing::DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    for (const auto& d : items_def_food::all())
      if (lib_stats::get_food_qty(d.id) > 0) lib_stats::inc_food_qty(d.id, -lib_stats::get_food_qty(d.id), true);
    lib_stats::inc_food_qty(kToast, 1, true);
    ads->ready_videos = {"shop_food_video"};
    table = inv::new_kitchen_table(Json{{"kind", "kitchen"}, {"x", 240}, {"y", 250}}, scenes->current()->view().get(), {});
    table->show(true, nullptr, true);
    h->advance(2100);  // the box has come and lifted its food out
  }
  void TearDown() override {
    if (table) table->destroy();
    table.reset();
    DialogsTest::TearDown();
  }
  inv::RvItemPtr box() const { return std::dynamic_pointer_cast<inv::RvItem>(table->slots[1].node); }
  // A tap on the box, then on the dialog's video button once it takes taps.
  void choose_video() {
    auto b = box();
    ASSERT_TRUE(b && b->is_enabled);
    const auto r = b->items["box"]->content_bounds();
    const double x = (r.x_min + r.x_max) / 2, y = (r.y_min + r.y_max) / 2;
    b->touch({0, engine::TouchPhase::began, x, y});
    b->touch({0, engine::TouchPhase::ended, x, y});
    ASSERT_EQ(open_name(), "reward_for_video_dialog");
    settle();
    ASSERT_TRUE(tap_part("start_video"));
  }
  inv::KitchenTablePtr table;
};

TEST_F(VideoBox, TheVideoButtonAsksForTheVideoAndOnlyAVideoWatchedToItsEndGivesTheFood) {
  ASSERT_TRUE(box());
  const int food = *box()->rewarded_item_id;
  // A video that ends without success (closed early, or failed) gives nothing; the box stays,
  // taking no tap until the ads report a video ready again.
  ads->video_success = false;
  choose_video();
  EXPECT_EQ(ads->videos_shown, std::vector<std::string>{"shop_food_video"});
  EXPECT_EQ(open_name(), "");
  h->advance(50);
  ASSERT_TRUE(box());
  EXPECT_EQ(lib_stats::get_food_qty(food), 0);
  EXPECT_FALSE(box()->is_enabled);
  h->rt().bus().post("rewarded_video_event", {{"action", "preload"}});
  h->advance(1000);
  // Watched to its end: the slot holds one unit of the food.
  ads->video_success = true;
  choose_video();
  EXPECT_EQ(ads->videos_shown.size(), 2u);
  h->advance(50);
  EXPECT_FALSE(box());
  EXPECT_EQ(table->slots[1].item_id, food);
  EXPECT_EQ(lib_stats::get_food_qty(food), 1);
}

TEST_F(VideoBox, NoVideoAtTheChoiceOpensTheErrorAndABoxGoneFirstGetsNothing) {
  // The video went between the tap and the choice: the watch-video dialog in its error state.
  ads->ready_videos.clear();
  choose_video();
  EXPECT_TRUE(ads->videos_shown.empty());
  EXPECT_EQ(open_name(), "watch_video_dialog");
  EXPECT_EQ(hud->popup()->state, "error");
  ASSERT_TRUE(box());
  const int food = *box()->rewarded_item_id;
  hud->destroy_popup();
  // The next news of a ready video opens the box again with the same food.
  ads->ready_videos = {"shop_food_video"};
  h->rt().bus().post("rewarded_video_event", {{"action", "preload"}});
  h->advance(1000);
  ASSERT_EQ(*box()->rewarded_item_id, food);
  // The box destroyed while its video plays: the HUD swallows the late answer.
  ads->hold_video_results = true;
  choose_video();
  ASSERT_EQ(ads->videos_shown.size(), 1u);
  table->destroy();
  table.reset();
  EXPECT_TRUE(hud->video_callback.on_destroy_nil);
  post_video(true);
  h->advance(50);
  EXPECT_FALSE(hud->video_callback.is_set());
  EXPECT_EQ(lib_stats::get_food_qty(food), 0);
}

}  // namespace
}  // namespace game::rooms::testing
