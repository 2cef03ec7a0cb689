// Rewards and payments outside the shops (the free gift box, a found prize, the paid continue
// of a mini-game): each is stored as one change, and one whose write fails is undone.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/minigames/frame/test_support.hpp"
#include "game/rooms/gift_box.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/prizes.hpp"
#include "game/state/state_db.hpp"

namespace game::minigame_lib_ui {
namespace {

using testing::FrameTest;
namespace inv = home_lib_inventory;

class StoredRewards : public FrameTest {
 protected:
  void TearDown() override {
    if (room) room->destroy();
    room.reset();
    if (box) box->destroy();
    box.reset();
    FrameTest::TearDown();
  }
  inv::RoomPtr room;
  inv::GiftBoxPtr box;
  inv::FoundPrizePtr prize;
};

// With the store's commit failing, the balances, the pantry and the game state stay as the
// disk has them and the player can take the same step again; with no fault it pays or takes.
TEST_F(StoredRewards, ARewardOrPaymentWhoseWriteFailsIsUndone) {
  struct Case {
    const char* name;
    std::function<void()> prepare;     // sets up what the player acts on
    std::function<void()> act;         // the step that pays or is paid
    std::function<bool()> offered;     // the step can still be taken
  };
  g->zerilo_settings["give_free_gift_box"] = true;
  inv::refresh_shared();
  const std::vector<Case> cases = {
      {"free gift box",
       [&] {
         if (box) box->destroy();
         box = inv::new_gift_box(420, 270, stage.get());
         box->touch(engine::TouchEvent{0, engine::TouchPhase::began});
         h->advance(1100);
         ASSERT_TRUE(box->is_collectable);
       },
       [&] { box->touch(engine::TouchEvent{0, engine::TouchPhase::began}); },
       [&] { return box->is_collectable; }},
      {"found prize",
       [&] {
         if (room) room->destroy();
         room = inv::new_room(inv::RoomParams{"kitchen", 970, std::nullopt, std::nullopt});
         stage->insert(room);
         prize = inv::new_found_prize(Json{{"item_id", 3}, {"qty", 2}}, room->add_layer("front").get(), 200, 300);
         room->items["found_prize_1"] = prize;
         prize->collectable = true;
         lib_stats::set_game_data("found_prizes", Json{{"found_prize_1", {{"item_id", 3}}}});
       },
       [&] { room->collect_prize("found_prize_1"); },
       [&] { return prize->collectable; }},
      {"paid continue",
       [&] {
         make("minigame_golf");
         state().continue_price = 2;
         ui->continue_play();
         h->advance(100);
       },
       [&] { ui->use_cnt_diamonds(); },
       [&] { return ui->current_state == "continue"; }},
  };
  struct Held {
    double coins, diamonds, pantry;
    Json collected, found;
    bool operator==(const Held&) const = default;
  };
  auto held = [] {
    auto data = [](const char* key, bool own) {
      const Json* v = lib_stats::get_game_data(key, own);
      return v ? *v : Json();
    };
    return Held{lib_stats::stat("coins", true), lib_stats::stat("diamonds", true), lib_stats::get_food_qty(3),
                data("free_gift_box_collected_time", true), data("found_prizes", false)};
  };
  for (const Case& c : cases) {
    for (bool fails : {true, false}) {
      lib_stats::set_stats_data("coins", 500, true);
      set_diamonds(100);
      c.prepare();
      ASSERT_TRUE(lib_stats::save()) << c.name;
      const Held before = held();
      if (fails) game::state_db::set_fault_hook([](const std::string& step) { return step != "commit"; });
      c.act();
      game::state_db::set_fault_hook(nullptr);
      if (fails) {
        EXPECT_TRUE(held() == before) << c.name << " changed the game without storing it";
        EXPECT_TRUE(c.offered()) << c.name << " is no longer offered after a failed write";
      } else {
        EXPECT_FALSE(held() == before) << c.name << " paid or took nothing";
        EXPECT_FALSE(c.offered()) << c.name << " is still offered once stored";
        ASSERT_TRUE(lib_stats::save());
      }
    }
  }
}

}  // namespace
}  // namespace game::minigame_lib_ui
