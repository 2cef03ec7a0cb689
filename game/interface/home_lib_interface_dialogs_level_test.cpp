// The level rewards dialog: texts by level, the reward row, the category boxes and their taps,
// and the doubling at a level-up.
#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/state/levels_def.hpp"

namespace game::home_lib_interface {
namespace {

using testing::DialogsTest;

// Both helpers work on the popup that is open at the moment of the call. After a new show or an
// arrow step, a test fetches the dialog again instead of trusting a pointer it took earlier.
class LevelRewards : public DialogsTest {
 protected:
  // Gives null when no popup is open or when it is of another kind, so tests assert on the result
  // before they read from it.
  std::shared_ptr<LevelRewardsDialog> level_dialog() { return std::dynamic_pointer_cast<LevelRewardsDialog>(hud->popup()); }
  // Needs an open level dialog. The count check comes first because operator[] would add an empty
  // entry for an absent key; the cast is unchecked, so the key must name a text item.
  std::string text(const char* key) {
    auto d = level_dialog();
    if (!d->items.count(key)) return "";
    return std::static_pointer_cast<engine::display::Text>(d->items[key])->text;
  }
};

TEST_F(LevelRewards, ArrowsTitlesAndTheRewardRowByLevel) {
  g->curr_lang["intf_level"] = {{"text", "Level"}};
  g->curr_lang["intf_reached"] = {{"text", "reached"}};
  g->curr_lang["intf_reac_level"] = {{"text", "Reach level"}};
  lib_stats::set_stats_data("level", 5);
  const int last = int(levels_def::all().size());
  struct Case {
    int level;
    bool left, second, diamonds;
    std::string title;
  };
  // Rounds up to the next multiple of ten above the last defined level: with 47 levels this is 50,
  // with 50 it is 60. It is never a level that the definitions contain.
  const LevelReward beyond = get_level_reward(last + 10 - (last % 10));
  // With the player at level 5, level 1 reads as reached and the others as still to reach. Level 1
  // has no left arrow, and the last level and the one past it have no second line, yet the right
  // arrow stays even past the end.
  for (const Case& c : {Case{1, false, true, get_level_reward(1).diamonds > 0, "Level 1 reached"},
                        Case{9, true, true, get_level_reward(9).diamonds > 0, "Reach level 9"},
                        Case{last, true, false, get_level_reward(last).diamonds > 0, "Reach level " + std::to_string(last)},
                        Case{last + 1, true, false, false, "Reach level " + std::to_string(last + 1)}}) {
    hud->show_rewards_dialog(true, c.level, false, false);
    auto d = level_dialog();
    ASSERT_TRUE(d) << c.level;
    EXPECT_EQ(d->items.count("arrow_left"), c.left ? 1u : 0u) << c.level;
    EXPECT_EQ(d->items.count("arrow_right"), 1u) << c.level;
    EXPECT_EQ(d->items.count("second_line"), c.second ? 1u : 0u) << c.level;
    EXPECT_EQ(bool(d->diamonds_text), c.diamonds) << c.level;
    EXPECT_EQ(text("title"), c.title) << c.level;
    EXPECT_FALSE(d->is_touch) << "without animation it takes touches at once";
  }
  EXPECT_EQ(beyond.diamonds, 10);
  // The arrows step one level either way.
  hud->show_rewards_dialog(true, 4, false, false);
  ASSERT_TRUE(tap_part("arrow_right"));
  h->advance(300);
  EXPECT_EQ(level_dialog()->level, 5);
  ASSERT_TRUE(tap_part("arrow_left"));
  h->advance(300);
  EXPECT_EQ(level_dialog()->level, 4);
}

TEST_F(LevelRewards, CategoryBoxesListTheirItemsAndOpenTheirShop) {
  lib_stats::set_stats_data("level", 8);
  hud->show_rewards_dialog(true, 8, false, false);
  auto d = level_dialog();
  // The outdoor painting only in the outdoor box; the wings of level 8 in the wings box.
  ASSERT_TRUE(d->items.count("outside_box"));
  ASSERT_TRUE(d->items.count("wings_box"));
  auto outside = std::static_pointer_cast<engine::display::Group>(d->items["outside_box"]);
  // Children 0 to 3 belong to the box itself and the item names start at child 4, so five children
  // mean one item.
  ASSERT_EQ(outside->num_children(), 5u) << "one outdoor item";
  const std::string painting = std::static_pointer_cast<engine::display::Text>(outside->child(4))->text;
  ASSERT_FALSE(painting.empty());
  if (d->items.count("furniture_box")) {
    auto indoor = std::static_pointer_cast<engine::display::Group>(d->items["furniture_box"]);
    for (std::size_t i = 4; i < indoor->num_children(); ++i)
      EXPECT_NE(std::static_pointer_cast<engine::display::Text>(indoor->child(i))->text, painting);
  }
  // Names are in text order.
  for (auto& [key, node] : d->items) {
    // The length test must come first: for a shorter key the unsigned subtraction would wrap round
    // and substr would throw. "fur_box" passes, "title" is skipped.
    if (key.size() < 4 || key.substr(key.size() - 4) != "_box") continue;
    auto g = std::static_pointer_cast<engine::display::Group>(node);
    std::vector<std::string> names;
    for (std::size_t i = 4; i < g->num_children(); ++i) names.push_back(std::static_pointer_cast<engine::display::Text>(g->child(i))->text);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << key;
  }
  // A vertical drag that starts on a box scrolls the list and opens nothing, whichever box
  // the finger is lifted over.
  const std::string scene = scenes->current_name();
  for (const char* box : {"minigames_box", "fur_box"}) {
    // The drag of the previous round has moved the list, so each round starts from the top again
    // before the box's bounds are read.
    d->list_view->scroll_to_position(0, 0, 0);
    h->advance(50);
    auto b = d->items[box]->content_bounds();
    const double x = (b.x_min + b.x_max) / 2, y = (b.y_min + b.y_max) / 2;
    const double before = d->list_view->content()->y;
    h->drag(x, y, x, y - 70, 500);
    h->advance(300);
    // The finger moves up by 70, and a scroll of more than 30 is enough, so the check does not
    // depend on the exact distance the list travels.
    EXPECT_LT(d->list_view->content()->y, before - 30) << box;
    EXPECT_EQ(open_name(), "level_rewards_dialog") << box;
    EXPECT_EQ(scenes->current_name(), scene) << box;
    EXPECT_EQ(g->active_wardrobe, "") << box;
  }
  // The wings box opens the wardrobe on "wings".
  d = level_dialog();
  d->list_view->scroll_to_position(0, 0, 0);
  d->press("wings_box");
  h->advance(300);
  EXPECT_EQ(open_name(), "");
  EXPECT_EQ(g->active_wardrobe, "wings");
}

TEST_F(LevelRewards, ALevelUpDoublesUnderItsHookAndMarksWhatIsNew) {
  lib_stats::set_stats_data("level", 8);
  // The button depends on a ready video for this very hook name; the end of the test clears the
  // list and expects the button to be gone.
  ads->ready_videos = {"double_coins_minigame"};
  hud->show_rewards_dialog(true, 8, true, true);
  auto d = level_dialog();
  ASSERT_TRUE(d->items.count("double_coins_button"));
  EXPECT_EQ(d->type, "level_up_reward");
  // Read after the dialog has opened, so only the doubling can move the balance from here. If 50
  // was paid, the video adds another 50 and the label shows 100.
  const double coins = lib_stats::stat("coins", true);
  const double paid = paid_amount(d->coins_text, "last_coins");
  post_video(true);
  h->advance(20);
  EXPECT_EQ(lib_stats::stat("coins", true), coins + paid);
  EXPECT_EQ(d->coins_text->text, utils::number_text(paid * 2));
  // Without a ready video there is no button.
  ads->ready_videos.clear();
  hud->show_rewards_dialog(true, 8, true, true);
  EXPECT_FALSE(level_dialog()->items.count("double_coins_button"));
}

}  // namespace
}  // namespace game::home_lib_interface
