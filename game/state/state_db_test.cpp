// The saved game's database and documents under damage: rows that do not decode, files that
// cannot be used now, files that are there but cannot be read, and documents of the wrong
// shape or nested too deep.
#include "game/state/state_db.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/testing/harness.hpp"
#include "game/state/lib_stats_defaults.hpp"
#include "game/state/store_test_fixture.hpp"

namespace fs = std::filesystem;
using game::lib_stats::Json;

namespace {

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Runs SQL against the database behind the store's back.
void sql(const fs::path& db, const std::string& text) {
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(c, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
  sqlite3_close(c);
}

}  // namespace

TEST_F(Store, ANewestRowThatDoesNotDecodeFallsBackToTheNewestValidOne) {
  Json missing_section = game::lib_stats_defaults::copy();
  missing_section.erase("rooms");
  Json deep = game::lib_stats_defaults::copy();
  deep["game"]["deep"] = Json::parse(nested(60));  // 62 levels in all: still readable
  const struct {
    const char* name;
    std::string value;  // SQL for the value of the newest row
  } cases[] = {
      {"not base64", "'not base64 !'"},
      {"base64 of garbage", "'" + game::utils::base64_encode("{garbage") + "'"},
      {"null", "NULL"},
      {"a blob", "x'00ff10'"},
      {"a document missing a section", "'" + game::state_db::encode(missing_section) + "'"},
      {"nested deeper than 64", "'" + game::utils::base64_encode(nested(100)) + "'"},
  };
  for (const auto& c : cases) {
    fs::remove_all(docs);
    fs::create_directories(docs);
    restart();
    game::lib_stats::init();
    game::lib_stats::set_stats_data("coins", 555);
    game::lib_stats::save();
    restart();
    sql(docs / "tolvy.db", "INSERT INTO settings (value) VALUES (" + c.value + ")");
    engine::testing::LogCapture log;
    game::lib_stats::init();
    EXPECT_EQ(game::lib_stats::stat("coins"), 555) << c.name;
    EXPECT_EQ(log.count("playing row 1"), 1) << c.name;
    // The bad row stays; the game goes on in a new newest row.
    game::lib_stats::set_stats_data("coins", 556);
    game::lib_stats::save();
    auto r = rows(docs / "tolvy.db");
    ASSERT_EQ(r.size(), 3u) << c.name;
    EXPECT_EQ(decode(r[2].second)["stats"]["coins"], 556) << c.name;
    EXPECT_TRUE(decode(r[1].second).is_discarded() || !game::lib_stats::is_valid_document(decode(r[1].second))) << c.name;
  }
  // A document nested just within the limit is a valid game.
  restart();
  sql(docs / "tolvy.db", "INSERT INTO settings (value) VALUES ('" + game::state_db::encode(deep) + "')");
  game::lib_stats::init();
  EXPECT_TRUE(game::lib_stats::get_game_data("deep", true));
}

TEST_F(Store, NoValidRowStartsFromTheDefaultsAndSaysSo) {
  game::lib_stats::init();
  game::lib_stats::set_stats_data("coins", 555);
  game::lib_stats::save();
  restart();
  sql(docs / "tolvy.db", "UPDATE settings SET value = 'bm90IGEgZG9j'");
  engine::testing::LogCapture log;
  game::lib_stats::init();
  EXPECT_NE(game::lib_stats::stat("coins"), 555);
  EXPECT_EQ(log.count("no row of tolvy.db holds a valid game"), 1);
  auto r = rows(docs / "tolvy.db");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].second, "bm90IGEgZG9j");
}

// An I/O error is not "not a database": the file is never moved and never written, and the
// game plays from what can be read, saying so once however many ticks pass.
TEST_F(Store, ADatabaseThatCannotBeUsedNowIsNeverMovedOrWritten) {
  // A "-wal" that cannot be opened (here a folder in its place): read-only, as a snapshot.
  game::lib_stats::init();
  game::lib_stats::set_stats_data("coins", 4242);
  game::lib_stats::save();
  restart();
  ASSERT_FALSE(fs::exists(docs / "tolvy.db-wal"));
  fs::create_directory(docs / "tolvy.db-wal");
  const std::string before = bytes_of(docs / "tolvy.db");
  {
    engine::testing::LogCapture log;
    game::lib_stats::init();
    EXPECT_EQ(game::lib_stats::stat("coins"), 4242);
    game::lib_stats::set_stats_data("coins", 1);
    h->advance(30'000);
    EXPECT_EQ(log.count("tolvy.db"), 1);
    EXPECT_EQ(log.count("not a database"), 0);
    EXPECT_EQ(log.count("can only be read"), 1);
  }
  EXPECT_EQ(bytes_of(docs / "tolvy.db"), before);
  EXPECT_TRUE(fs::is_directory(docs / "tolvy.db-wal"));

  // A file whose reads fail with an I/O error: the defaults, in memory only.
  restart();
  fs::remove_all(docs);
  fs::create_directories(docs);
  fs::create_symlink("/proc/self/mem", docs / "tolvy.db");
  {
    engine::testing::LogCapture log;
    game::lib_stats::init();
    EXPECT_TRUE(game::lib_stats::is_valid_document(game::lib_stats::state().data));
    h->advance(30'000);
    EXPECT_EQ(log.count("tolvy.db"), 1);
    EXPECT_EQ(log.count("cannot be used now"), 1);
  }
  EXPECT_TRUE(fs::is_symlink(docs / "tolvy.db"));
  for (auto& e : fs::directory_iterator(docs)) EXPECT_EQ(e.path().filename().string().find("broken"), std::string::npos);

  // A pipe in its place would block every read: the defaults, and the pipe stays.
  restart();
  fs::remove(docs / "tolvy.db");
  ASSERT_EQ(::mkfifo((docs / "tolvy.db").c_str(), 0644), 0);
  game::lib_stats::init();
  h->advance(2000);
  EXPECT_EQ(fs::status(docs / "tolvy.db").type(), fs::file_type::fifo);
  EXPECT_TRUE(game::lib_stats::state().read_only);
}

TEST_F(Store, AValidSaveInAReadOnlyFolderIsPlayedAndNotSaved) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder is still writable";
  game::lib_stats::init();
  game::lib_stats::set_stats_data("coins", 4242);
  game::lib_stats::save();
  restart();
  fs::permissions(docs, fs::perms::owner_read | fs::perms::owner_exec);
  engine::testing::LogCapture log;
  game::lib_stats::init();
  h->advance(5000);
  fs::permissions(docs, fs::perms::owner_all);
  EXPECT_EQ(game::lib_stats::stat("coins"), 4242);
  EXPECT_EQ(log.count("will not be saved"), 1);
  EXPECT_EQ(log.count("not a database"), 0);
  EXPECT_FALSE(fs::exists(docs / "tolvy.db.broken"));
}

// A file that is there but cannot be read is never written over; one of the wrong shape or
// nested too deep is kept aside, exactly as one that does not parse.
TEST_F(Store, ItemFilesThatCannotBeReadOrHaveTheWrongShape) {
  fs::create_symlink("/proc/self/mem", docs / "lib_stats_owned.json");
  { std::ofstream(docs / "lib_stats_rented.json") << "[1,2,3]"; }
  engine::testing::LogCapture log;
  game::lib_stats::init();
  game::lib_stats::inc_food_qty(20, 2);
  EXPECT_TRUE(game::lib_stats::state().owned_items.contains("furniture"));  // the defaults, in memory
  EXPECT_TRUE(fs::is_symlink(docs / "lib_stats_owned.json"));
  EXPECT_EQ(log.count("lib_stats_owned.json cannot be read"), 1);
  EXPECT_EQ(bytes_of(docs / "lib_stats_rented.json.broken"), "[1,2,3]");
  EXPECT_EQ(log.count("lib_stats_rented.json as lib_stats_rented.json.broken"), 1);

  restart();
  fs::remove(docs / "lib_stats_owned.json");
  { std::ofstream(docs / "lib_stats_owned.json") << "{\"food\":" + nested(100) + "}"; }
  game::lib_stats::init();
  EXPECT_TRUE(fs::exists(docs / "lib_stats_owned.json.broken"));
  EXPECT_TRUE(game::lib_stats::state().owned_items.contains("furniture"));
}

TEST_F(Store, TheRestoreCheckReadsTheNewestValidRow) {
  game::lib_stats::init();
  game::lib_stats::set_stats_data("coins", 77);
  game::lib_stats::save();
  restart();
  sql(docs / "tolvy.db", "INSERT INTO settings (value) VALUES ('" + game::utils::base64_encode("[1]") + "')");
  EXPECT_EQ(game::state_db::read_file(docs / "tolvy.db")["stats"]["coins"], 77);
  EXPECT_TRUE(game::state_db::read_file(docs / "absent.db").is_null());
}

// Numbers from files are brought into their field's range before any arithmetic: a rent
// ending at 1e17 s and a level of 1e300 once overflowed at every start.
TEST_F(Store, NumbersFromFilesAreClampedBeforeUse) {
  fs::copy_file(fs::path(TOLVY_SOURCE_DIR) / "game/state/testdata/far_future_rent.json", docs / "lib_stats_rented.json");
  game::lib_stats::init();
  EXPECT_TRUE(game::lib_stats::is_item_rented("wardrobe", "hats", 3));
  EXPECT_LE(game::lib_stats::rented_item_end_time("wardrobe", "hats", 3), 9.2e15);
  game::lib_stats::state().data["stats"]["level"] = 1e300;
  game::lib_stats::state().data["game"]["stats_update_timer"] = -1e300;
  game::lib_stats::state().data["character"]["color"] = 1e300;
  game::lib_stats::state().data["rooms"]["kitchen"]["table"] = -1e300;
  game::lib_stats::save();
  restart();
  game::lib_stats::init();
  EXPECT_EQ(game::lib_stats::stat("level"), 999);  // what the level badge shows
  EXPECT_EQ(game::lib_stats::get_character_data("color")->get<double>(), 1e9);
  EXPECT_EQ(game::lib_stats::get_room_data("kitchen", "table")->get<double>(), -1e9);
  game::lib_stats::add_experience(10);
  h->advance(2000);
  EXPECT_TRUE(game::lib_stats::is_valid_document(game::lib_stats::state().data));
}

// A hand edit or another program writes numbers JSON cannot hold into the game's row (NaN,
// Infinity, 1e400): the game loads with that field at a new game's value or its range's edge,
// one line names it, and the rest of the game (its coins and diamonds) is kept.
TEST_F(Store, ARowWithANumberJsonCannotHoldKeepsTheGame) {
  struct Case {
    const char* pointer;
    const char* text;
    std::optional<double> want;  // none: a new game's value
  } cases[] = {{"/stats/food", "NaN", {}},           {"/stats/coins", "1e400", 1e6},
               {"/stats/diamonds", "-Infinity", 0},  {"/stats/level", "nan", {}},
               {"/character/hat", "1.5e999", 1e9},   {"/rooms/kitchen/table", "NaN", {}},
               {"/game/ship_record", "[1, NaN, 2]", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    stop();
    fs::remove_all(docs);
    fs::create_directories(docs);
    start();
    game::lib_stats::init();
    game::lib_stats::set_stats_data("coins", 500, true);
    game::lib_stats::set_stats_data("diamonds", 20, true);
    ASSERT_TRUE(game::lib_stats::save());
    stop();
    // The row's text with the field written as the other program writes it.
    Json doc = decode(rows(docs / "tolvy.db").back().second);
    const Json::json_pointer at(c.pointer);
    doc[at] = "@field@";
    std::string text = doc.dump();
    text.replace(text.find("\"@field@\""), 9, c.text);
    sql(docs / "tolvy.db", "UPDATE settings SET value = '" + game::utils::base64_encode(text) +
                               "' WHERE id = (SELECT MAX(id) FROM settings)");
    start();
    engine::testing::LogCapture log;
    game::lib_stats::init();
    Json& data = game::lib_stats::state().data;
    EXPECT_EQ(rows(docs / "tolvy.db").size(), 1u) << "no new game";
    if (std::string(c.pointer) != "/stats/coins") {
      EXPECT_EQ(game::lib_stats::stat("coins", true), 500);
    }
    if (std::string(c.pointer) != "/stats/diamonds") {
      EXPECT_EQ(game::lib_stats::stat("diamonds", true), 20);
    }
    const Json fresh = game::lib_stats_defaults::copy();
    if (std::string(c.pointer) == "/game/ship_record") {
      EXPECT_EQ(data[at], Json::parse("[1, null, 2]"));
    } else if (c.want) {
      EXPECT_EQ(data[at], *c.want);
    } else {
      EXPECT_EQ(data.contains(at) ? data[at] : Json(), fresh.contains(at) ? fresh[at] : Json());
    }
    std::string named = std::string(c.pointer).substr(1);
    std::replace(named.begin(), named.end(), '/', '.');
    if (std::string(c.pointer) == "/game/ship_record") named += ".1";
    EXPECT_EQ(log.count("their range's edge: " + named), 1) << "one line names the field";
    EXPECT_EQ(log.count("no row of tolvy.db holds a valid game"), 0);
  }
}
