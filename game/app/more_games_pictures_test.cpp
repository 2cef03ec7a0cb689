// The more-games screen, drawn, against a loopback list server whose 40 games have icons of
// 4096 by 4096 pixels (2.3 MB to download, 2.5 GB decoded whole): each icon is decoded at the
// size it is drawn, within the budget the downloaded pictures share, so the game's peak memory
// grows by no more than that budget over its usual peak.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/display/capture.hpp"
#include "engine/render/textures.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/app/app_test_support.hpp"
#include "game/lib_ads/crosspromo_menu.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;

// The process's peak resident memory in bytes, and a fresh start of it from what it holds now.
std::size_t peak_resident() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::size_t(std::stoull(line.substr(6))) * 1024;
  return 0;
}
void restart_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A list server on 127.0.0.1 alone, its handlers set before start, and the settings that
// point the game at it.
struct LoopbackServer {
  httplib::Server server;
  std::thread serving;
  int port = 0;
  void start() {
    port = server.bind_to_any_port("127.0.0.1");
    serving = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  nlohmann::json settings() const {
    return {{"more_games_host", "127.0.0.1:" + std::to_string(port)}, {"network_mode", "http://"}, {"allow_plain_http", true}};
  }
  ~LoopbackServer() {
    server.stop();
    if (serving.joinable()) serving.join();
  }
};

// A PNG cut short: refused as damaged as it is drawn.
std::string damaged_png() {
  std::ifstream in(std::string(SOURCE_ROOT_DIR) + "/engine/display/testdata/ztxt_cut.png", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The list of seven games with icons game_1.png to game_7.png, the third left out unless asked.
std::string seven_games(bool with_third = true) {
  nlohmann::json games = nlohmann::json::array();
  for (int i = 1; i <= 7; ++i)
    if (i != 3 || with_third)
      games.push_back({{"app_id", i}, {"app_name", "Game " + std::to_string(i)},
                       {"url_icon", "/icons/game_" + std::to_string(i) + ".png"},
                       {"url_icon_hd", "/icons/game_" + std::to_string(i) + "-hd.png"},
                       {"url_store", "play.example/store?id=" + std::to_string(i)}});
  return nlohmann::json{{"version", 1}, {"games", games}}.dump();
}

TEST(MoreGamesPictures, FortyHugeIconsStayWithinTheBudgetOfDownloadedPictures) {
  // One picture of 4096 by 4096 in one colour, served under every icon's name.
  engine::display::Pixels huge;
  huge.w = huge.h = 4096;
  huge.rgba.assign(std::size_t(huge.w) * std::size_t(huge.h) * 4, 0);
  for (std::size_t i = 0; i < huge.rgba.size(); i += 4) huge.rgba[i] = 200, huge.rgba[i + 3] = 255;
  const std::string icon = engine::display::encode_png(huge);
  huge = engine::display::Pixels{};
  ASSERT_FALSE(icon.empty());
  nlohmann::json games = nlohmann::json::array();
  for (int i = 1; i <= 40; ++i)
    games.push_back({{"app_id", i}, {"app_name", "Game " + std::to_string(i)},
                     {"url_icon", "/icons/big_" + std::to_string(i) + ".png"},
                     {"url_icon_hd", "/icons/big_" + std::to_string(i) + ".png"},
                     {"url_store", "play.example/store?id=" + std::to_string(i)}});
  const std::string list = nlohmann::json{{"version", 1}, {"games", games}}.dump();
  httplib::Server server;
  server.Get("/more_games/list.php", [&](const httplib::Request&, httplib::Response& res) { res.set_content(list, "application/json"); });
  server.Get(R"(/new_icons/(.+))", [&](const httplib::Request&, httplib::Response& res) { res.set_content(icon, "image/png"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // The usual peak: the game started and drawing its room.
  restart_peak();
  engine::testing::LogCapture log;
  game::testing::LaunchedGame game;
  auto drawn = game::testing::LaunchedGame::drawn();
  drawn.await_real_time_work = true;  // each frame waits for the list and the icon under way
  game.start("more-games-pictures", false, "home_livingroom",
             {{"more_games_host", "127.0.0.1:" + std::to_string(port)}, {"network_mode", "http://"}, {"allow_plain_http", true}},
             drawn);
  game.harness->advance(1000);
  const std::size_t usual = peak_resident();
  ASSERT_GT(usual, 0u);

  ASSERT_TRUE(game.app->composer().goto_scene("minigame_crosspromo_menu"));
  for (int i = 0; i < 1200 && crosspromo_menu::icons().size() < 40; ++i) game.harness->frame();
  ASSERT_EQ(crosspromo_menu::icons().size(), 40u);
  game.harness->advance(500);  // every icon drawn
  const std::size_t peak = peak_resident();
  EXPECT_EQ(log.count("not shown"), 0);
  EXPECT_EQ(log.count("refused picture"), 0);
  // The screen's own art and the downloads' buffers take a little besides the icons.
  constexpr std::size_t kScreen = std::size_t(32) << 20;
  EXPECT_LE(peak, usual + engine::render::TextureCache::kDownloadedBudget + kScreen)
      << "peak " << (peak >> 20) << " MB, usual " << (usual >> 20) << " MB";
  std::printf("peak resident memory: %zu MB before the more-games screen, %zu MB with its 40 icons\n", usual >> 20,
              peak >> 20);
  game.stop();
  server.stop();
  serving.join();
}

// Five starts a day apart against a server whose icons are always damaged: each start fetches
// them again and refuses them as they are drawn, and none is kept aside, so nothing piles up
// in the documents folder.
TEST(MoreGamesPictures, DamagedIconsLeaveNoPileOfCopiesOverFiveStarts) {
  const std::string damaged = damaged_png(), list = seven_games();
  ASSERT_FALSE(damaged.empty());
  std::atomic<int> icons_sent{0};
  LoopbackServer loopback;
  loopback.server.Get("/more_games/list.php",
                      [&](const httplib::Request&, httplib::Response& res) { res.set_content(list, "application/json"); });
  loopback.server.Get(R"(/new_icons/(.+))", [&](const httplib::Request&, httplib::Response& res) {
    ++icons_sent;
    res.set_content(damaged, "image/png");
  });
  loopback.start();
  const nlohmann::json settings = loopback.settings();
  auto drawn = game::testing::LaunchedGame::drawn();
  drawn.await_real_time_work = true;
  game::testing::LaunchedGame game;
  engine::testing::LogCapture log;
  auto kept_aside = [&] {
    int n = 0;
    for (const auto& f : fs::recursive_directory_iterator(game.docs))
      if (f.path().filename().string().find(".broken") != std::string::npos) ++n;
    return n;
  };
  for (int start = 1; start <= 5; ++start) {
    drawn.device_start_seconds += start > 1 ? 86400 + 60 : 0;
    if (start == 1) game.start("more-games-damaged", false, "home_livingroom", settings, drawn);
    else game.start_again(false, "home_livingroom", settings, drawn);
    const int sent = icons_sent;
    // Copies an earlier version kept aside, and an icon of a game gone: the list's save drops them.
    const std::vector<std::string> strays{"game_1.png.broken", "game_1.png.broken.2", "gone_game.png"};
    if (start == 2)
      for (const auto& f : strays) std::ofstream(game.docs / "more_games" / f) << "x";
    ASSERT_TRUE(game.app->composer().goto_scene("minigame_crosspromo_menu"));
    for (int i = 0; i < 1200 && crosspromo_menu::icons().size() < 7; ++i) game.harness->frame();
    ASSERT_EQ(crosspromo_menu::icons().size(), 7u) << "start " << start;
    game.harness->advance(500);  // every icon drawn, and refused
    EXPECT_EQ(icons_sent - sent, 7) << "start " << start << ": each icon fetched again";
    EXPECT_EQ(kept_aside(), 0) << "start " << start;
    for (const auto& f : strays) EXPECT_FALSE(fs::exists(game.docs / "more_games" / f)) << f;
  }
  EXPECT_EQ(log.count("refused picture"), 35);
  EXPECT_EQ(log.count("kept unreadable"), 0);
  game.stop();
}

// One damaged icon among seven: the next start fetches none of them again, not the good ones
// and not the damaged one; a start a day later asks for the damaged one again (and only it)
// while the list names it, and a start another day later, whose list no longer names it, not.
TEST(MoreGamesPictures, ADamagedIconIsAskedForAgainADayLaterWhileTheListNamesIt) {
  const std::string damaged = damaged_png();
  engine::display::Pixels white;
  white.w = white.h = 8;
  white.rgba.assign(8 * 8 * 4, 255);
  const std::string good = engine::display::encode_png(white);
  ASSERT_FALSE(damaged.empty());
  ASSERT_FALSE(good.empty());
  std::mutex mutex;
  std::string list = seven_games();
  std::map<std::string, int> sent;  // icon requests by path
  LoopbackServer loopback;
  loopback.server.Get("/more_games/list.php", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    res.set_content(list, "application/json");
  });
  loopback.server.Get(R"(/new_icons/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    ++sent[req.matches[1]];
    res.set_content(req.matches[1].str().rfind("game_3", 0) == 0 ? damaged : good, "image/png");
  });
  loopback.start();
  const nlohmann::json settings = loopback.settings();
  auto drawn = game::testing::LaunchedGame::drawn();
  drawn.await_real_time_work = true;
  game::testing::LaunchedGame game;
  engine::testing::LogCapture log;
  struct Start {
    double days_later;
    bool list_names_it;
    int good_sent, damaged_sent;
  } starts[] = {{0, true, 6, 1}, {0, true, 0, 0}, {1, true, 0, 1}, {2, false, 0, 0}};
  for (const Start& start : starts) {
    SCOPED_TRACE("a start " + std::to_string(start.days_later) + " days later");
    drawn.device_start_seconds = engine::testing::HarnessOptions{}.device_start_seconds + start.days_later * (86400 + 60);
    {
      std::lock_guard lock(mutex);
      list = seven_games(start.list_names_it);
      sent.clear();
    }
    if (&start == &starts[0]) game.start("more-games-one-damaged", false, "home_livingroom", settings, drawn);
    else game.start_again(false, "home_livingroom", settings, drawn);
    ASSERT_TRUE(game.app->composer().goto_scene("minigame_crosspromo_menu"));
    const std::size_t shown = start.list_names_it ? 7 : 6;
    for (int i = 0; i < 1200 && crosspromo_menu::icons().size() < shown; ++i) game.harness->frame();
    ASSERT_EQ(crosspromo_menu::icons().size(), shown);
    game.harness->advance(500);  // every icon drawn, the damaged one refused
    std::lock_guard lock(mutex);
    int good_sent = 0, damaged_sent = 0;
    for (const auto& [path, n] : sent) (path.rfind("game_3", 0) == 0 ? damaged_sent : good_sent) += n;
    EXPECT_EQ(good_sent, start.good_sent);
    EXPECT_EQ(damaged_sent, start.damaged_sent);
  }
  EXPECT_EQ(log.count("refused as damaged; asked for again in a day at the earliest"), 2);
  game.stop();
}

}  // namespace
}  // namespace game
