// The cross-promotion data against a loopback service: what is kept, which pictures are
// written where, and when the data is given out.
#include "game/lib_ads/lib_crosspromo_icon.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <thread>
#include <vector>

#include "engine/native/http.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_crosspromo_icon {
namespace {

// Each test fills `answer`, calls init() and then looks at the module's state and at the files
// under `docs`. The service runs on its own thread in real time, while the game moves only when
// the harness is advanced, so a test that waits for a download has to drive both.
class CrosspromoData : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    server.Get("/zerilo_igxp.php", [this](const httplib::Request&, httplib::Response& res) {
      // The body is built at request time, so a test can set `answer` after SetUp() has run.
      res.set_content(answer.dump(), "application/json");
    });
    server.Get(R"(/p/(.*))", [](const httplib::Request&, httplib::Response& res) {
      // Every name under /p/ gets the same eight bytes: the tests check which files exist, not
      // what they show.
      res.set_content(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
    });
    // Binding comes before the thread starts, because the settings below and the URLs from
    // picture() need the port that was picked.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g->zerilo_settings["crosspromo_host"] = "127.0.0.1:" + std::to_string(port);
    g->zerilo_settings["network_mode"] = "http://";
    g->zerilo_settings["targetPlatform"] = "play";
    g->zerilo_settings["sku"] = "com.example.tolvy";
    engine::native::HttpOptions o;
    // The loopback service speaks plain HTTP, so the client has to be told to accept it.
    o.allow_http = true;
    client = std::make_unique<engine::native::Http>(h->rt(), o);
    set_http(client.get());
  }
  void TearDown() override {
    // The module holds only a raw pointer to the client, so it is detached before the client is
    // destroyed.
    set_http(nullptr);
    client.reset();
    // stop() makes the blocking listen call return; without it join() would wait forever.
    server.stop();
    thread.join();
    RoomsTest::TearDown();
  }
  Json picture(const std::string& name) {
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/p/";
    return {{"image", base + name + ".png"}, {"image_hd", base + name + "-hd.png"}, {"width", 34}, {"height", 34}};
  }
  Json entry(const std::string& sku, int position, const std::string& icon, const std::string& creative) {
    // Both orientations share one creative, so a test that cares about the shape replaces one of
    // them.
    return {{"app_sku", sku}, {"app_name", sku}, {"app_url", "https://store.example.com/" + sku}, {"position", position},
            {"icon", picture(icon)}, {"image_landscape", picture(creative)}, {"image_portrait", picture(creative)}};
  }
  // Runs at most 600 rounds, which advance the game by 600 x 17 = 10200 in all. The short real
  // sleep gives the server thread time to answer. The condition is asked once more at the end, so
  // success in the last round still counts.
  bool until(const std::function<bool()>& cond) {
    for (int i = 0; i < 600 && !cond(); ++i) {
      h->advance(17);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
  }
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::unique_ptr<engine::native::Http> client;
  Json answer;
};

TEST_F(CrosspromoData, PicturesGoOnlyIntoTheirFolderUnderPlainNamesAndTheDataWaitsForThem) {
  // The positions come as 2, 0, 1, so the order received differs from the sorted one, and the
  // game's own entry would come first if it were kept.
  answer = {{"assets_data", Json::array({entry("game.b", 2, "b_icon", "b_big"), entry("com.example.tolvy", 0, "own", "own_big"),
                                         entry("game.a", 1, "a_icon", "a_big")})},
            {"control_data", {{"v", 1}}}};
  init();
  EXPECT_FALSE(all_data_ready());
  ASSERT_TRUE(until([] { return all_data_ready(); }));
  const auto& data = get_games_data()["assets_data"];
  // Stops the test on a wrong count, since the next line indexes the list.
  ASSERT_EQ(data.size(), 2u);  // the game itself is not promoted
  EXPECT_EQ(data[0]["app_sku"], "game.a");  // by position
  for (const char* f : {"a_icon.png", "a_big.png", "b_icon.png", "b_big.png"})
    EXPECT_TRUE(std::filesystem::exists(docs / "crosspromo" / f)) << f;
  EXPECT_TRUE(std::filesystem::exists(docs / "crosspromo_icon.json"));
}

// A window taller than wide shows the wide game with bars above and below it: what the player
// sees is wider than tall, and the creative fetched is the landscape one that the carousel
// lays out, not the portrait one the window's shape would pick.
TEST_F(CrosspromoData, ATallWindowFetchesTheCreativeThePlayerSees) {
  auto& screen = h->rt().screen();
  screen.window_width = 600, screen.window_height = 700;
  lib_overlay::load();
  Json e = entry("game.a", 1, "a_icon", "a_wide");
  // entry() put a_wide in both orientations; with only the portrait one replaced, the file name on
  // disk tells which was chosen.
  e["image_portrait"] = picture("a_tall");
  answer = {{"assets_data", Json::array({e})}};
  init();
  ASSERT_TRUE(until([] { return all_data_ready(); }));
  EXPECT_TRUE(std::filesystem::exists(docs / "crosspromo" / "a_wide.png"));
  EXPECT_FALSE(std::filesystem::exists(docs / "crosspromo" / "a_tall.png"));
}

// The first start of a run drops from the pictures' folder what the cache names no more:
// copies kept aside by earlier runs, pictures of entries gone, parts of downloads.
TEST_F(CrosspromoData, TheFirstStartDropsWhatTheCacheDoesNotName) {
  answer = {{"assets_data", Json::array({entry("game.a", 1, "a_icon", "a_big")})}, {"control_data", {{"v", 1}}}};
  ASSERT_TRUE(utils::saveTable(answer, "crosspromo_icon.json"));
  std::filesystem::create_directories(docs / "crosspromo");
  // The -hd name is referenced by the entry's `image_hd`, so it must survive too.
  const std::vector<std::string> named{"a_icon.png", "a_big.png", "a_icon-hd.png"};
  // Three of these begin with a name the cache does use, so matching by prefix would wrongly keep
  // them.
  const std::vector<std::string> strays{"a_icon.png.broken", "a_icon.png.broken.2", "old_icon.png", "a_big.png.part3"};
  for (const auto& f : named) std::ofstream(docs / "crosspromo" / f) << "x";
  for (const auto& f : strays) std::ofstream(docs / "crosspromo" / f) << "x";
  init();
  // Checked without advancing the harness: the saved table and the files on disk are enough.
  EXPECT_TRUE(all_data_ready());
  for (const auto& f : named) EXPECT_TRUE(std::filesystem::exists(docs / "crosspromo" / f)) << f;
  for (const auto& f : strays) EXPECT_FALSE(std::filesystem::exists(docs / "crosspromo" / f)) << f;
}

TEST_F(CrosspromoData, AnEntryNamingASaveFileIsNeverWritten) {
  utils::saveTable(Json{{"coins", 5}}, "session.json");
  const auto before = std::filesystem::file_size(docs / "session.json");
  Json bad = entry("game.c", 1, "c_icon", "c_big");
  // The service does answer this address, so a missing file cannot be put down to a failed
  // download.
  bad["icon"]["image"] = "http://127.0.0.1:" + std::to_string(port) + "/p/session.json";
  bad["icon"]["image_hd"] = bad["icon"]["image"];
  answer = {{"assets_data", Json::array({bad})}};
  init();
  h->advance(7000);
  // Here the wait is meant to run through all its rounds.
  EXPECT_FALSE(until([] { return all_data_ready(); }));
  EXPECT_EQ(std::filesystem::file_size(docs / "session.json"), before);
  EXPECT_FALSE(std::filesystem::exists(docs / "crosspromo" / "session.json"));
}

TEST_F(CrosspromoData, WithoutAHostNothingIsAskedAndNothingShows) {
  g->zerilo_settings.erase("crosspromo_host");
  // The service has a valid answer ready, so data would turn up if it were asked.
  answer = {{"assets_data", Json::array({entry("game.a", 1, "a_icon", "a_big")})}};
  init();
  h->advance(6000);
  EXPECT_FALSE(all_data_ready());
  EXPECT_FALSE(std::filesystem::exists(docs / "crosspromo_icon.json"));
}

}  // namespace
}  // namespace game::lib_crosspromo_icon
