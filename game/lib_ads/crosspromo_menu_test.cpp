// The more-games grid against a loopback list server: the list, the icons and where they
// are stored, the grid's rows, the new-game marks, the fallback and the offline waits.
#include "game/lib_ads/crosspromo_menu.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/display/shapes.hpp"
#include "engine/native/native.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/network_check.hpp"
#include "game/core/load_save.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::crosspromo_menu {
namespace {

namespace fs = std::filesystem;

// Builds one list entry. The icon path has no host and the store address no scheme, so both have
// to be completed by the code under test; game_record(2, "tolvy.db") gives the icon path
// "/icons/tolvy.db".
Json game_record(int i, const std::string& icon = "") {
  const std::string name = icon.empty() ? "game_" + std::to_string(i) + ".png" : icon;
  return {{"app_id", "app" + std::to_string(i)}, {"app_name", "Game " + std::to_string(i)},
          {"url_icon", "/icons/" + name}, {"url_icon_hd", "/icons/" + name},
          {"url_store", "play.example/store?id=app" + std::to_string(i)}};
}

// Serves the list and the icons from threads of its own while the test body runs on another. m_
// guards the reply body and the recorded requests, which both sides touch; port_ is set before the
// thread starts and is read without the lock.
class ListServer {
 public:
  ListServer() {
    server_.Get("/more_games/list.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(m_);
      ++list_requests_;
      last_query_ = req.target;
      res.set_content(body_, "application/json");
    });
    // The records name "/icons/...", for which there is no route here, so an icon arrives only
    // when the code under test asks for it under "/new_icons/". The bytes are no real picture: the
    // tests look at the names and presence of the files.
    server_.Get(R"(/new_icons/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(m_);
      icon_paths_.push_back(req.path);
      res.set_content("\x89PNG fake", "image/png");
    });
    // The port is bound before the thread starts, so host() is right from the first call. The
    // constructor then waits until the server runs, so that no test can ask too early.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ListServer() {
    // stop() is what makes listen_after_bind return; joining first would wait for ever.
    server_.stop();
    thread_.join();
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  void set_games(const std::vector<Json>& games, int version = 3) {
    // An explicit array, so that a list without games is sent as [] and not as null.
    Json list = Json::array();
    for (const Json& g : games) list.push_back(g);
    std::lock_guard<std::mutex> lock(m_);
    body_ = Json{{"version", version}, {"games", list}}.dump();
  }
  int list_requests() {
    std::lock_guard<std::mutex> lock(m_);
    return list_requests_;
  }
  std::string last_query() {
    std::lock_guard<std::mutex> lock(m_);
    return last_query_;
  }
  std::vector<std::string> icon_paths() {
    std::lock_guard<std::mutex> lock(m_);
    return icon_paths_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex m_;
  std::string body_ = R"({"version": 1, "games": []})", last_query_;
  int list_requests_ = 0;
  std::vector<std::string> icon_paths_;
  int port_ = 0;
};

class MoreGames : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    engine::native::NativeSettings ns;
    // The list server speaks plain HTTP: the native side is opened for it here, the game side by
    // network_mode and allow_plain_http below.
    ns.allow_http = true;
    ns.paths.documents = docs;
    native = std::make_unique<engine::native::NativeServices>(h->rt(), std::make_shared<engine::display::Group>(), ns);
    g->native = native.get();
    g->zerilo_settings.update({{"more_games_host", server.host()}, {"network_mode", "http://"}, {"allow_plain_http", true},
                               {"targetPlatform", "play"}, {"more_games_app_id", "tolvy"}});
    engine::widgets::ScrollViewOptions so;
    so.width = 480;
    so.height = 320;
    scroll = engine::widgets::ScrollView::make(engine::widgets::Context(h->rt(), lib_object::tweens()), so);
    background = std::make_shared<engine::display::Rect>(480, 10);
    // Fetched before a test calls init, so that the event of the very first list is caught too.
    news = record("new_crosspromo_apps");
  }
  // The order matters: the grid goes while its scroll view and the native services still stand,
  // the global pointer is cleared before the services it points to are freed, and the base class
  // comes last because the services were built on its runtime.
  void TearDown() override {
    destroy();
    g->native = nullptr;
    native.reset();
    scroll.reset();
    background.reset();
    RoomsTest::TearDown();
  }
  Params params() {
    Params p;
    p.parent_group = scroll;
    p.size_x = 55.25;
    p.size_y = 76.5;
    p.offset_x = 76;
    p.offset_y = 88;
    p.start_x = 50;
    p.start_y = 15;
    p.background = background;
    return p;
  }
  // Steps the simulated clock by 17 ms until the condition holds. The default limit of 12000 ms
  // lies above the ten seconds after which the built-in list is shown; it allows 706 steps (706 *
  // 17 = 12002). The real pause of 1 ms in each step lets the server's threads answer, and 15 real
  // seconds end a wait that hangs.
  bool wait_for(const std::function<bool()>& done, double limit_ms = 12000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (double t = 0; !done(); t += 17) {
      if (std::chrono::steady_clock::now() > end || t > limit_ms) return false;
      h->advance(17);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  ListServer server;
  std::unique_ptr<engine::native::NativeServices> native;
  std::shared_ptr<engine::widgets::ScrollView> scroll;
  std::shared_ptr<engine::display::Rect> background;
  std::shared_ptr<std::vector<Json>> news;
};

// Only the part after the last slash counts, so "../x.png" gives "x.png", and ".png" has to be the
// very end, so "a.png.exe" gives nothing. The records below are refused by writable for "~", "<=>"
// and a full address; a number as app_id is accepted.
TEST(IconNames, OnlyPlainPictureNamesAreKept) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {{"host/icons/game_1.png", "game_1.png"}, {"host/icons/game-1-hd.png", "game-1-hd.png"},
               {"host/icons/tolvy.db", ""},        {"host/icons/session.dat", ""},
               {"host/icons/../x.png", "x.png"},   {"host/icons/..", ""},
               {"host/icons/a b.png", ""},         {"host/icons/a.png.exe", ""}};
  for (const auto& k : cases) EXPECT_EQ(icon_file_name(k.url), k.name) << k.url;
  EXPECT_FALSE(writable(Json{{"app_name", "a~b"}}));
  EXPECT_FALSE(writable(Json{{"app_name", "a<=>b"}}));
  EXPECT_FALSE(writable(Json{{"url_store", "https://x"}}));
  EXPECT_TRUE(writable(Json{{"app_name", "Plain"}, {"app_id", 12}}));
}

TEST_F(MoreGames, SevenGamesFillTwoRowsAndTheirIconsLandInTheirFolder) {
  std::vector<Json> games;
  for (int i = 1; i <= 7; ++i) games.push_back(game_record(i));
  server.set_games(games);
  ASSERT_TRUE(init(params()));
  ASSERT_TRUE(wait_for([&] { return icons().size() == 7; }));
  // Nothing is stored yet, so the request carries version 0; the answer carries version 3, the
  // default of set_games.
  EXPECT_EQ(server.last_query(), "/more_games/list.php?store=play&app=tolvy&version=0");
  // Six in the first row, the seventh below the first.
  EXPECT_DOUBLE_EQ(icons()[5].image->x, 50 + 5 * 76);
  EXPECT_DOUBLE_EQ(icons()[6].image->x, 50);
  EXPECT_DOUBLE_EQ(icons()[6].image->y, 15 + 88);
  EXPECT_EQ(icons()[0].image->name, "crosspromo_1");
  EXPECT_EQ(icons()[6].crosspromo_index, 7);
  // With seven games the height is 88 * 2.5 = 220, or the content height where that is greater.
  EXPECT_DOUBLE_EQ(background->height(), std::max(88 * 2.5, lib_dimensions::H()));
  EXPECT_TRUE(fs::exists(docs / "more_games" / "game_7.png"));
  // Downloaded from "/new_icons/", stored under the plain name.
  EXPECT_EQ(server.icon_paths().at(0), "/new_icons/game_1.png");
  EXPECT_FALSE(news->empty());
  // For a first list the event says false, although all seven games are unknown; a game added by a
  // later list makes it true.
  EXPECT_EQ(news->back()["status"], false);
  // The version came back; the next showing within a day asks nothing.
  destroy();
  // The count is taken after destroy() and compared without moving the clock, so one request more
  // in the second init would show.
  const int asked = server.list_requests();
  ASSERT_TRUE(init(params()));
  EXPECT_EQ(icons().size(), 7u);
  EXPECT_EQ(server.list_requests(), asked);
}

TEST_F(MoreGames, BadIconNamesAndDuplicatesAreDroppedAndFullAddressesKept) {
  // Stands in the documents folder under the name that the second game gives its icon. It must
  // keep its text, and no file of that name may appear under "more_games/".
  std::ofstream(docs / "tolvy.db") << "the save";
  // Of the five records, 2 falls out for its name and 3 because game 1 already uses "game_1.png";
  // 1, 4 and 5 remain, which is why three icons are expected.
  std::vector<Json> games{game_record(1), game_record(2, "tolvy.db"), game_record(3, "game_1.png"), game_record(4)};
  // A real list: full addresses and any text.
  games[3]["app_name"] = "Four: the sequel~<=>";
  games[3]["url_store"] = "https://play.example/store?id=app4";
  games[3]["url_icon"] = games[3]["url_icon_hd"] = "http://" + server.host() + "/icons/game_4.png";
  games.push_back(game_record(5));
  server.set_games(games);
  ASSERT_TRUE(init(params()));
  // The file of the last game is waited for as well, because the icons can be counted before the
  // downloads have been checked.
  ASSERT_TRUE(wait_for([&] { return icons().size() == 3 && fs::exists(docs / "more_games" / "game_5.png"); }));
  EXPECT_EQ(icons()[0].app_name, "Game 1");
  EXPECT_EQ(icons()[1].app_name, "Four: the sequel~<=>");
  EXPECT_EQ(icons()[2].app_name, "Game 5");
  EXPECT_TRUE(fs::exists(docs / "more_games" / "game_4.png"));
  std::ifstream save(docs / "tolvy.db");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(save), {}), "the save");
  EXPECT_FALSE(fs::exists(docs / "more_games" / "tolvy.db"));
  // The next showing reads the whole list back from disk.
  destroy();
  // No clock step follows, so the list has to be there when init returns. Game 4 has a name and a
  // store address that writable refuses, so it can come back only from the JSON copy.
  ASSERT_TRUE(init(params()));
  ASSERT_EQ(list_in_use().size(), 3u);
  EXPECT_EQ(list_in_use()[1]["url_store"], "https://play.example/store?id=app4");
}

TEST_F(MoreGames, ANewGameIsMarkedOnceAfterAListFromTheService) {
  server.set_games({game_record(1), game_record(2)});
  ASSERT_TRUE(init(params()));
  ASSERT_TRUE(wait_for([&] { return icons().size() == 2; }));
  destroy();
  // A day later the list has a third game: it comes with the new badge, then the download badge.
  h->jump_device_clock(86400 + 10);
  // The stored list has games 1 and 2, so only the third, at index 2, may carry the new badge.
  server.set_games({game_record(1), game_record(2), game_record(3)}, 4);
  ASSERT_TRUE(init(params()));
  ASSERT_TRUE(wait_for([&] { return icons().size() == 3; }));
  EXPECT_TRUE(std::any_of(news->begin(), news->end(), [](const Json& e) { return e["status"] == true; }));
  EXPECT_EQ(icons()[2].badge->name, "crosspromo_new");
  EXPECT_EQ(icons()[0].badge->name, "crosspromo_download_badge");
  // The mark is used up by one showing: after a second init the third game has the same badge as
  // the others.
  destroy();
  ASSERT_TRUE(init(params()));
  for (const auto& i : icons()) EXPECT_EQ(i.badge->name, "crosspromo_download_badge");
}

TEST_F(MoreGames, WithoutAHostTheListInsideTheAppShowsAtOnce) {
  g->zerilo_settings.erase("more_games_host");
  // The icons are counted without a wait, as the built-in list must not need the ten seconds here.
  // The seven are the games of that list.
  ASSERT_TRUE(init(params()));
  EXPECT_EQ(icons().size(), 7u);
  EXPECT_EQ(server.list_requests(), 0);
  // A store page opens with https, whatever the scheme; an index out of range opens nothing.
  openDownloadURL(1);
  openDownloadURL(99);
  ASSERT_EQ(native->launcher.requests().size(), 1u);
  // rfind with position 0 is a test for the start of the text.
  EXPECT_EQ(native->launcher.requests()[0].details.value("url", "").rfind("https://", 0), 0u);
  EXPECT_FALSE(init(std::nullopt));
}

TEST_F(MoreGames, OfflineRefreshesWaitLongerEachTime) {
  server.set_games({game_record(1)});
  ASSERT_TRUE(init(params()));
  ASSERT_TRUE(wait_for([&] { return icons().size() == 1; }));
  destroy();
  // A day later with the server gone: the stored list shows, and the refresh is retried
  // after 5, 10 and 20 s instead of every half second.
  h->jump_device_clock(86400 + 10);
  // Nothing is expected to listen on this port, so each request fails.
  g->zerilo_settings["more_games_host"] = "127.0.0.1:1";
  ASSERT_TRUE(init(params()));
  ASSERT_TRUE(wait_for([&] { return icons().size() == 1; }, 3000));
  // The three waits add up to 35 s while the test lets at most about 3 s pass, so the vector is
  // the planned schedule and not a log of waits already served.
  EXPECT_EQ(refresh_backoff(), (std::vector<double>{5000, 10000, 20000}));
}

TEST_F(MoreGames, WithoutAConnectionAnAlertSaysSoAndNothingIsAsked) {
  g->module<network_check::State>().connected = false;
  // The texts below are compared word by word, so the language is fixed before init builds the
  // alert.
  languages::set_language(0);  // English
  ASSERT_TRUE(init(params()));
  ASSERT_TRUE(native->alerts.is_open());
  const auto* o = native->alerts.options(*native->alerts.top());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->title, "More games");
  EXPECT_EQ(o->text, "You need working internet connection to see other games!");
  EXPECT_EQ(o->buttons, std::vector<std::string>{"OK"});
  // A refresh asked for by hand is refused too, and the second that follows would bring out a
  // request that was merely delayed.
  EXPECT_FALSE(askForDownload(1));
  h->advance(1000);
  EXPECT_EQ(server.list_requests(), 0);
}

}  // namespace
}  // namespace game::crosspromo_menu
