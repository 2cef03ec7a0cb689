// One change of the game (a purchase, an oven step, a reward, the gift) is stored as one:
// a kill at any step of its write leaves all of it or none of it, a write that fails undoes
// it, and an item that cannot be stored is not given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/state/lib_stats.hpp"
#include "game/state/lib_stats_defaults.hpp"
#include "game/state/state_db.hpp"
#include "game/state/store_test_fixture.hpp"

namespace fs = std::filesystem;
namespace ls = game::lib_stats;
using ls::Json;

namespace {

constexpr int kPotion = 3;

// What a change moves: coins, diamonds, one food's stock, the oven and the gifts paid.
struct Picture {
  double coins = 0, diamonds = 0, food = 0;
  Json oven;
  std::size_t gifts = 0;
  bool operator==(const Picture& o) const {
    return coins == o.coins && diamonds == o.diamonds && food == o.food && oven == o.oven && gifts == o.gifts;
  }
};

Picture picture() {
  const Json* oven = ls::get_game_data("oven_food_id", true);
  const Json& dates = ls::state().data.value("daily_reward_subscription_date", Json::array());
  return {ls::stat("coins", true), ls::stat("diamonds", true), ls::get_food_qty(kPotion), oven ? *oven : Json(),
          dates.is_array() ? dates.size() : 0};
}

[[maybe_unused]] std::ostream& operator<<(std::ostream& os, const Picture& p) {
  return os << "coins " << p.coins << ", diamonds " << p.diamonds << ", food " << p.food << ", oven " << p.oven.dump()
            << ", gifts " << p.gifts;
}

struct ChangeKind {
  const char* name;
  std::function<bool()> make;      // answers whether the change was stored
  std::vector<std::string> steps;  // the write steps it goes through
};

const std::vector<ChangeKind>& kinds() {
  static const std::vector<ChangeKind> k = {
      {"purchase",
       [] {
         ls::Change c;
         ls::inc_stats_data("coins", -50, true);
         ls::inc_food_qty(kPotion, 1);
         return c.commit();
       },
       {"begin", "document", "item owned", "commit", "publish owned"}},
      {"oven",
       [] {
         ls::Change c;
         ls::inc_food_qty(kPotion, -1, true);
         ls::set_game_data("oven_food_id", kPotion, true);
         return c.commit();
       },
       {"begin", "document", "item owned", "commit", "publish owned"}},
      {"reward",
       [] {
         ls::Change c;
         ls::inc_stats_data("coins", 30, true);
         return c.commit();
       },
       {"begin", "document", "commit"}},
      {"gift",
       [] {
         ls::Change c;
         ls::set_daily_reward_subscription_date(ls::now());
         ls::inc_food_qty(kPotion, 1, true);
         ls::inc_stats_data("coins", 200, true);
         ls::inc_stats_data("diamonds", 10, true);
         return c.commit();
       },
       {"begin", "document", "item owned", "commit", "publish owned"}},
  };
  return k;
}

}  // namespace

class StoreCommit : public Store {
 protected:
  void SetUp() override {
    Store::SetUp();
    fresh();
  }
  void TearDown() override {
    game::state_db::set_fault_hook(nullptr);
    Store::TearDown();
  }
  // A saved game with money and two potions, nothing in the oven.
  void fresh() {
    stop();
    fs::remove_all(docs);
    fs::create_directories(docs);
    start();
    ls::init();
    ls::set_stats_data("coins", 500, true);
    ls::set_stats_data("diamonds", 20, true);
    ls::inc_food_qty(kPotion, 2, true);
    ls::get_daily_reward_subscription_date();
    ASSERT_TRUE(ls::save());
  }
  Picture after_restart() {
    restart();
    ls::init();
    return picture();
  }
};

TEST_F(StoreCommit, AKillAtAnyWriteStepMovesAllOrNothing) {
  for (const auto& kind : kinds()) {
    const Picture before = picture();
    ASSERT_TRUE(kind.make());
    const Picture after = picture();
    ASSERT_FALSE(after == before) << kind.name;
    for (const std::string& at : kind.steps) {
      fresh();
      ls::close_database();  // the child opens its own connection
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        game::state_db::set_fault_hook([at](const std::string& step) {
          if (step == at) ::raise(SIGKILL);
          return true;
        });
        kind.make();
        ::_exit(0);  // the step was never reached; the child runs no test teardown
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << kind.name << " never reached " << at;
      // Up to the commit nothing is stored; once it is committed, all of it is.
      const bool committed = at.rfind("publish", 0) == 0;
      EXPECT_EQ(after_restart(), committed ? after : before) << kind.name << ", killed at " << at;
    }
    fresh();
  }
}

TEST_F(StoreCommit, AFailedWriteUndoesTheChangeTellsOnceAndIsTriedAgain) {
  std::vector<Json> notices;
  ls::state().osd_show = [&](const Json& p) { notices.push_back(p); };
  for (const auto& kind : kinds()) {
    for (const std::string& at : kind.steps) {
      if (at.rfind("publish", 0) == 0) continue;  // the database holds it by then
      const Picture before = picture();
      game::state_db::set_fault_hook([at](const std::string& step) { return step != at; });
      EXPECT_FALSE(kind.make()) << kind.name << " at " << at;
      EXPECT_EQ(picture(), before) << kind.name << ": undone after a failure at " << at;
      game::state_db::set_fault_hook(nullptr);
    }
  }
  // One notice for the whole failing stretch, in the player's language.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_FALSE(notices[0].value("text", "").empty());
  // The disk has room again: the next change is stored, and a later failure is told again.
  const Picture before = picture();
  ASSERT_TRUE(kinds()[0].make());
  const Picture bought = picture();
  EXPECT_EQ(bought.coins, before.coins - 50);
  EXPECT_EQ(after_restart(), bought);
  ls::state().osd_show = [&](const Json& p) { notices.push_back(p); };
  game::state_db::set_fault_hook([](const std::string& step) { return step != "commit"; });
  EXPECT_FALSE(ls::save());
  EXPECT_FALSE(ls::save());
  EXPECT_EQ(notices.size(), 2u);
}

TEST_F(StoreCommit, AnOwnedFileThatCannotBeReadSellsNothing) {
  // An older save: the items are only in their file, and that file cannot be read.
  stop();
  fs::remove_all(docs);
  fs::create_directories(docs / "lib_stats_owned.json");  // a folder where the file should be
  start();
  ls::init();
  ls::set_stats_data("coins", 500, true);
  ASSERT_TRUE(ls::save());
  const double held = ls::get_food_qty(kPotion);
  EXPECT_FALSE(kinds()[0].make());
  EXPECT_EQ(ls::stat("coins", true), 500);
  EXPECT_EQ(ls::get_food_qty(kPotion), held);
  EXPECT_TRUE(fs::is_directory(docs / "lib_stats_owned.json"));
}

TEST_F(StoreCommit, AnOlderSaveIsReadFromItsFilesAndThenFromTheDatabase) {
  stop();
  fs::remove_all(docs);
  fs::create_directories(docs);
  // Items only in their files, as an older version left them.
  { std::ofstream(docs / "lib_stats_owned.json") << R"({"food":{"3":{"qty":4,"unlocked":true}},"furniture":{}})"; }
  { std::ofstream(docs / "lib_stats_rented.json") << R"({"wardrobe":{},"minigames":{}})"; }
  start();
  ls::init();
  EXPECT_EQ(ls::get_food_qty(kPotion), 4);
  ASSERT_TRUE(ls::save());
  // From now on the database is what is read; the file is its published copy.
  { std::ofstream(docs / "lib_stats_owned.json") << R"({"food":{"3":{"qty":99}}})"; }
  EXPECT_EQ(after_restart().food, 4);
  ls::inc_food_qty(kPotion, 1);
  auto published = game::utils::loadTable("lib_stats_owned.json");
  ASSERT_TRUE(published.has_value());
  EXPECT_EQ((*published)["food"]["3"]["qty"], 5);
}

// Hand-edited files: a field of the wrong type takes a new game's value (one log line names
// the fields), and counts are kept within what the game can show and add to.
TEST_F(StoreCommit, WrongTypesTakeANewGamesValueAndCountsAreClamped) {
  stop();
  fs::remove_all(docs);
  fs::create_directories(docs);
  { std::ofstream(docs / "lib_stats_owned.json") << R"({"food":{"3":{"qty":-5,"unlocked":"yes"},"4":{"qty":"many"}}})"; }
  start();
  ls::init();
  ls::set_stats_data("coins", 1e308, true);
  ls::state().data["stats"]["diamonds"] = "lots";
  ls::state().data["daily_reward_start_date"] = "monday";
  ASSERT_TRUE(ls::save());
  engine::testing::LogCapture log;
  restart();
  ls::init();
  EXPECT_EQ(ls::stat("coins", true), 1e6);
  const Json* diamonds = ls::get_stats_data("diamonds", true);
  ASSERT_NE(diamonds, nullptr);
  EXPECT_EQ(*diamonds, game::lib_stats_defaults::copy()["stats"]["diamonds"]);
  EXPECT_EQ(ls::get_food_qty(kPotion), 0);
  EXPECT_FALSE(ls::is_food_owned(kPotion));
  // Buying the potion whose "unlocked" was a string: one more, and the price taken once.
  ls::set_stats_data("diamonds", 10, true);
  {
    ls::Change c;
    ls::inc_stats_data("diamonds", -2, true);
    ls::inc_food_qty(kPotion, 1);
    EXPECT_TRUE(c.commit());
  }
  EXPECT_EQ(ls::stat("diamonds", true), 8);
  EXPECT_EQ(ls::get_food_qty(kPotion), 1);
  EXPECT_TRUE(ls::is_food_owned(kPotion));
  EXPECT_EQ(log.count("3 field(s) of tolvy.db had the wrong type or were out of range and load at a new game's value "
                      "or their range's edge: daily_reward_start_date, stats.coins, stats.diamonds"),
            1);
}

// A hand-edited purse below empty loads as empty, diamonds as coins.
TEST_F(StoreCommit, NegativeCurrenciesLoadAsEmpty) {
  ls::state().data["stats"]["diamonds"] = -50;
  ls::state().data["stats"]["coins"] = -7;
  ASSERT_TRUE(ls::save());
  restart();
  ls::init();
  EXPECT_EQ(ls::stat("diamonds", true), 0);
  EXPECT_EQ(ls::stat("coins", true), 0);
}

// Owned quantities of a hand-edited save load within what the game can show and add to, as the
// purse does: a potion's -5 as none, 1e308 as the most a stock holds, a fraction as the whole
// items, ingredients as food.
TEST_F(StoreCommit, HandEditedQuantitiesLoadWithinTheirRange) {
  ls::init();
  ASSERT_TRUE(ls::save());
  stop();
  std::ifstream in(fs::path(TOLVY_SOURCE_DIR) / "game/testdata/hand_edited_owned.json");
  const std::string edited((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(edited.empty());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((docs / "tolvy.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE items SET value = ? WHERE name = 'owned'", -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_text(st, 1, edited.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);
  start();
  ls::init();
  EXPECT_EQ(ls::get_food_qty(kPotion), 0);
  EXPECT_EQ(ls::get_food_qty(1), 1e6);
  EXPECT_EQ(ls::get_food_qty(14), 2);
  EXPECT_EQ(ls::get_ingredient_qty(2), 0);
  EXPECT_EQ(ls::get_ingredient_qty(3), 7);
  EXPECT_EQ(ls::count_food("potion"), 1e6);
  // Two of the two and a half croissants eaten leave none, not half of one.
  EXPECT_EQ(ls::inc_food_qty(14, -2), 0);
}

// A purchase at the most a stock holds takes the price and keeps the stock at that most, as it
// loads: never a million and one.
TEST_F(StoreCommit, APurchaseAtTheMostAStockHoldsKeepsItInRange) {
  ls::inc_food_qty(kPotion, 1e6 - ls::get_food_qty(kPotion), true);
  ASSERT_EQ(ls::get_food_qty(kPotion), 1e6);
  ASSERT_TRUE(kinds()[0].make());  // the purchase: 50 coins and one potion more
  EXPECT_EQ(ls::stat("coins", true), 450);
  EXPECT_EQ(ls::get_food_qty(kPotion), 1e6);
  EXPECT_EQ(after_restart().food, 1e6);
}
