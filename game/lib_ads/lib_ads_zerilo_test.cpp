// The house ads against a loopback server: the creative, template and picture requests,
// what the cache keeps, the tokens, the stats reports and the view.
#include "game/lib_ads/lib_ads_zerilo.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <set>
#include <mutex>
#include <thread>

#include "engine/display/stage.hpp"
#include "engine/testing/harness.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_ads_zerilo {
namespace {

// The id HouseAds falls back to without an advertising id, so the tests can read its tokens with
// it.
const char* const k_nil = "00000000-0000-0000-0000-000000000000";

// The house-ad endpoint and its pictures on 127.0.0.1. The creative's pictures and template
// version are set by the test; every request is kept.
class HouseAdServer {
 public:
  // The handlers run on the server's own thread. One address serves four kinds of request, told
  // apart by a parameter: "ref", "tpl" and "cn" are tried first, and what is left is a creative
  // request.
  HouseAdServer() {
    server_.Get("/zerilo_xp.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(m_);
      // Recorded before the answer goes out, so a test that has seen the answer also finds the
      // request in the list.
      queries.push_back(req.params);
      if (req.has_param("ref")) {
        res.set_content(ref_answer, "application/json");
      } else if (req.has_param("tpl")) {
        Json layout{{"items",
                     {{"zerilo_creative_picture", {{"asset", "bg"}}},
                      {"zerilo_creative_action", {{"asset", "bg"}, {"w", 300}, {"h", 200}, {"touch_id", "action"}, {"z", 2}}},
                      {"zerilo_creative_close", {{"type", "rect"}, {"w", 32}, {"h", 32}, {"x", 200}, {"y", -130}, {"touch_id", "close"}, {"z", 3}}}}}};
        // The version comes from the test, so it can match or pass the one the creative asks for.
        res.set_content(Json{{"success", true}, {"template", {{"version", tpl_version}, {"layout", layout}}}}.dump(), "application/json");
      } else if (req.has_param("cn")) {
        res.set_content("{}", "application/json");
      } else {
        // The request id holds "+", "/" and "=", characters that come back intact only if the
        // client encodes them.
        res.set_content(Json{{"success", creative_success}, {"request_id", "r+1/="}, {"assets", creative}}.dump(),
                        "application/json");
      }
    });
    server_.Get(R"(/img/(.*))", [](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      // A file named "page.png" passes the name check yet arrives as HTML, so it reaches the check
      // of the content type.
      if (name.find("page") != std::string::npos) res.set_content("<html></html>", "text/html");
      else res.set_content(std::string("\x89PNG\r\n\x1a\n", 8) + "picture", "image/png");
    });
    // Bound before the thread starts, so the port is known when a test asks for host(). The
    // constructor then waits until the server is running.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HouseAdServer() {
    // stop makes the listening call return. The join has to follow before the members that the
    // thread uses are destroyed.
    server_.stop();
    thread_.join();
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // Returns a copy made under the lock, so tests can walk it while requests still come in.
  std::vector<httplib::Params> taken() {
    std::lock_guard<std::mutex> lock(m_);
    return queries;
  }
  // Counts requests that carry the parameter, over the server's whole life, so a test that repeats
  // a step compares with an earlier count.
  int count(const std::string& key) {
    int n = 0;
    for (const auto& q : taken()) n += q.count(key) ? 1 : 0;
    return n;
  }
  Json creative;
  // A JSON value and not a bool, so that a test can answer with the string "yes".
  Json creative_success = true;
  std::string ref_answer = R"({"success":true})";
  int tpl_version = 3;

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex m_;
  std::vector<httplib::Params> queries;
  int port_ = 0;
};

class HouseAdsTest : public rooms::testing::RoomsTest {
 protected:
  // The base comes first, as it provides g and h. The settings must stand before make(), since the
  // constructor reads the sku and init reads the host.
  void SetUp() override {
    RoomsTest::SetUp();
    g->zerilo_settings["ads_server_host"] = server.host();
    // Together with the loopback host this makes fetch_images ask for the pictures over plain
    // http, which is what the server speaks.
    g->zerilo_settings["network_mode"] = "http://";
    g->zerilo_settings["targetPlatform"] = "play";
    g->zerilo_settings["sku"] = "com.example.tolvy";
    engine::native::HttpOptions o;
    o.allow_http = true;
    client = std::make_unique<engine::native::Http>(h->rt(), o);
    h->rt().bus().add("interstitial_event", [this](Json& e) { events.push_back(e); });
  }
  // The provider's destructor may cancel a request on the client, and the client was built on the
  // runtime, so they go in this order.
  void TearDown() override {
    ads.reset();
    client.reset();
    RoomsTest::TearDown();
  }
  std::unique_ptr<HouseAds> make() {
    auto a = std::make_unique<HouseAds>();
    // Set before init, which may already send the referrer check.
    a->http = client.get();
    a->init(Json{{"pid", "house1"}});
    return a;
  }
  // Frames until the condition holds (the requests run on the client's worker thread).
  bool until(const std::function<bool()>& cond) {
    // Up to 400 rounds of one frame and 3 ms of real sleep, so a condition that never holds gives
    // up after 1.2 seconds or a little more. The frames are needed because the core's events are
    // posted for the next one.
    for (int i = 0; i < 400 && !cond(); ++i) {
      h->advance(17);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return cond();
  }
  // Without a scheme, since fetch_images puts one in front.
  Json picture(const std::string& file) { return server.host() + "/img/" + file; }
  // Gives "preload/ok" or "preload/no" for the newest event, and "" before the first. An event
  // without success reads as "no".
  std::string last_action() { return events.empty() ? "" : events.back().value("action", "") + "/" + (events.back().value("success", false) ? "ok" : "no"); }

  HouseAdServer server;
  std::unique_ptr<engine::native::Http> client;
  std::unique_ptr<HouseAds> ads;
  std::vector<Json> events;
};

TEST_F(HouseAdsTest, TokensAreAesOfTheIdReadableByTheServerAndArriveIntact) {
  const std::string t = make_token(k_nil, std::string(k_nil) + "com.example.tolvy");
  EXPECT_EQ(t.find('\n'), std::string::npos);
  EXPECT_EQ(read_token(k_nil, t), std::string(k_nil) + "com.example.tolvy");
  // Another id makes another key, so the token does not decrypt.
  EXPECT_FALSE(read_token("another id", t));
  server.creative = {{"template", "tpl_a"}, {"tpl_version", 3}, {"assets", {{"bg", picture("bg.png")}}}};
  ads = make();
  ads->load_interstitial(Json{{"pid", "house1"}});
  ASSERT_TRUE(until([&] { return ads->ready; }));
  // The creative, template and stats requests all carry "aaid", so each of them is checked and not
  // just the first.
  for (const auto& q : server.taken()) {
    if (q.count("aaid")) {
      EXPECT_EQ(read_token(k_nil, q.find("aaid")->second), k_nil);
    }
    if (q.count("ref")) {
      EXPECT_EQ(read_token(k_nil, q.find("asku")->second), std::string(k_nil) + "com.example.tolvy");
    }
  }
  // The referrer check is answered once and never sent again.
  EXPECT_TRUE(until([&] { return std::filesystem::exists(docs / "lab_ref.json"); }));
  // A second provider on the same documents folder finds the saved check and sends none, so the
  // count stays at one.
  auto again = make();
  h->advance(100);
  EXPECT_EQ(server.count("ref"), 1);
}

// Answers and files of the wrong types are refused, with one line: a hand-edited referrer
// file is kept aside and the check made anew, and a creative answer whose success is "yes"
// is no creative, while the next right answer still loads one.
TEST_F(HouseAdsTest, WrongTypesInAnswersAndTheReferrerFileAreRefusedAndTheAdsGoOn) {
  // Started before make(), because init already writes the line about the referrer file.
  engine::testing::LogCapture log;
  utils::saveTable(Json{{"checked", "yes"}}, "lab_ref.json");
  server.ref_answer = R"({"success":"yes"})";
  server.creative = {{"template", "tpl_a"}, {"tpl_version", 3}, {"assets", {{"bg", picture("bg.png")}}}};
  server.creative_success = "yes";
  ads = make();
  EXPECT_TRUE(std::filesystem::exists(docs / "lab_ref.json.broken"));
  EXPECT_EQ(log.count("lab_ref.json"), 1);
  ads->load_interstitial(Json{{"pid", "house1"}});
  // The referrer check and the creative request run independently, so the wait covers both.
  ASSERT_TRUE(until([&] { return last_action() == "preload/no" && server.count("ref") == 1; }));
  h->advance(100);
  EXPECT_FALSE(std::filesystem::exists(docs / "lab_ref.json")) << "a referrer answer of the wrong type checks nothing";
  EXPECT_EQ(log.count("the ad server's creative answer holds a value of the wrong type"), 1);
  EXPECT_EQ(log.count("the ad server's referrer answer holds a value of the wrong type"), 1);
  // The core asks again after every refusal: the later refusals are only counted, and the
  // count is told once an answer fits again.
  for (int i = 0; i < 4; ++i) {
    // Without this the refusal of the round before would satisfy the wait at once.
    events.clear();
    ads->load_interstitial(Json{{"pid", "house1"}});
    ASSERT_TRUE(until([&] { return last_action() == "preload/no"; }));
  }
  EXPECT_EQ(log.count("the ad server's creative answer holds a value of the wrong type"), 1);
  server.creative_success = true;
  ads->load_interstitial(Json{{"pid", "house1"}});
  ASSERT_TRUE(until([&] { return ads->ready; }));
  // One refusal at first and four in the loop make five. The first had its own line, so the right
  // answer brings out a count of 4.
  EXPECT_EQ(log.count("4 more creative answers of the ad server held a value of the wrong type; refused"), 1);
  // The first creative refusal, the first referrer refusal and the count. The single referrer
  // refusal adds no count of its own.
  EXPECT_EQ(log.count("wrong type"), 3);
}

TEST_F(HouseAdsTest, TheCacheKeepsPlainPngPicturesAndRefusesNamesThatCouldHitASave) {
  // Stands for a player's save next to the cache folder; it has to outlive the loads and the sweep
  // below.
  utils::saveTable(Json{{"coins", 1}}, "tolvy.db.json");
  // One good name and three that are skipped: "tolvy.db" has no ".png", "../session.dat" is cut to
  // "session.dat", and "a.b.png" has a second dot. The load still succeeds with the one left.
  server.creative = {{"template", "tpl_a"},
                     {"tpl_version", 3},
                     {"assets", {{"bg", picture("bg.png")}, {"db", picture("tolvy.db")}, {"up", picture("../session.dat")}, {"dot", picture("a.b.png")}}}};
  ads = make();
  ads->load_interstitial(Json{{"pid", "house1"}});
  // Waits for the stats report too, so that no late request disturbs the comparison of counts
  // below.
  ASSERT_TRUE(until([&] { return last_action() == "preload/ok" && server.count("cn") == 1; }));
  EXPECT_TRUE(ads->ready);
  EXPECT_TRUE(std::filesystem::exists(docs / "xpcache" / "bg.png"));
  EXPECT_FALSE(std::filesystem::exists(docs / "xpcache" / "tolvy.db"));
  EXPECT_FALSE(std::filesystem::exists(docs / "xpcache" / "a.b.png"));
  EXPECT_FALSE(std::filesystem::exists(docs / "session.dat"));
  EXPECT_FALSE(std::filesystem::exists(docs / "xpcache" / "session.dat"));
  // A ready creative answers a second load at once.
  const auto requests = server.taken().size();
  ads->load_interstitial(Json{{"pid", "house1"}});
  h->advance(50);
  EXPECT_EQ(server.taken().size(), requests);
  EXPECT_EQ(events.back().value("info", ""), "already loaded");
  // The stats report of the load carries the request id whole.
  bool reported = false;
  for (const auto& q : server.taken())
    if (q.count("cn") && q.find("cn")->second == "loaded") reported = q.find("rid")->second == "r+1/=";
  EXPECT_TRUE(reported);
  // The next creative's load clears what it does not name out of the cache.
  std::ofstream(docs / "xpcache" / "stray.png") << "x";
  // Leftovers of both kinds, a picture and a template, that the next creative does not name.
  std::ofstream(docs / "xpcache" / "tpl_old") << "{}";
  server.creative = {{"template", "tpl_b"}, {"tpl_version", 3}, {"assets", {{"bg", picture("next.png")}}}};
  // A new provider is needed, as the old one is ready and would answer without a request.
  ads = make();
  ads->load_interstitial(Json{{"pid", "house1"}});
  ASSERT_TRUE(until([&] { return ads->ready; }));
  std::set<std::string> kept;
  for (const auto& f : std::filesystem::directory_iterator(docs / "xpcache")) kept.insert(f.path().filename().string());
  // The first creative's "bg.png" and "tpl_a" are gone as well, not just the two strays.
  EXPECT_EQ(kept, (std::set<std::string>{"next.png", "tpl_b"}));
  EXPECT_TRUE(std::filesystem::exists(docs / "tolvy.db.json"));
}

TEST_F(HouseAdsTest, APictureThatIsNotPngFailsTheLoadAndLeavesNoFile) {
  server.creative = {{"template", "tpl_a"}, {"tpl_version", 3}, {"assets", {{"bg", picture("page.png")}}}};
  ads = make();
  ads->load_interstitial(Json{{"pid", "house1"}});
  // Waits for either outcome, so a wrong success shows in the next check and not as a timeout.
  ASSERT_TRUE(until([&] { return !events.empty() && events.back().value("action", "") == "preload"; }));
  EXPECT_EQ(last_action(), "preload/no");
  EXPECT_EQ(events.back().value("info", ""), "asset content_type error: text/html");
  EXPECT_FALSE(std::filesystem::exists(docs / "xpcache" / "page.png"));
}

TEST_F(HouseAdsTest, TheTemplateIsFetchedOnlyForANewerVersion) {
  std::filesystem::create_directories(docs / "xpcache");
  // Puts version 3 in the cache, as if an earlier load had fetched it.
  utils::saveTable(Json{{"version", 3}}, "xpcache/tpl_a");
  struct Case {
    int tpl_version;
    int fetched;
  };
  // The order matters: the first case needs no fetch and leaves version 3 in place, which the
  // second then finds too old for 4.
  for (const Case& c : {Case{3, 0}, Case{4, 1}}) {
    server.creative = {{"template", "tpl_a"}, {"tpl_version", c.tpl_version}, {"assets", {{"bg", picture("bg.png")}}}};
    server.tpl_version = c.tpl_version;
    // The server keeps the requests of both rounds, so only the difference belongs to this one.
    const int before = server.count("tpl");
    ads = make();
    ads->load_interstitial(Json{{"pid", "house1"}});
    ASSERT_TRUE(until([&] { return ads->ready; })) << c.tpl_version;
    EXPECT_EQ(server.count("tpl") - before, c.fetched) << c.tpl_version;
    EXPECT_EQ((*utils::loadTable("xpcache/tpl_a"))["version"], c.tpl_version > 3 ? 4 : 3);
  }
  // A template name that is a path is no template.
  server.creative = {{"template", "../session"}, {"tpl_version", 1}, {"assets", Json::object()}};
  ads = make();
  ads->load_interstitial(Json{{"pid", "house1"}});
  ASSERT_TRUE(until([&] { return last_action() == "preload/no"; }));
  // The slash makes plain_name return "", which ends the load before a template is asked for or
  // written.
  EXPECT_EQ(events.back().value("info", ""), "Error: template failed");
}

TEST_F(HouseAdsTest, TheViewReportsDisplayedClickedOnlyForAStorePageAndClosed) {
  auto stage = std::make_shared<engine::display::Stage>();
  stage->attach(h->rt());
  // show_interstitial needs a stage and gives a display error without one.
  g->stage = stage;
  h->inspector().watch(stage, nullptr);
  for (const char* link : {"javascript:alert(1)", "https://store.example.com/app"}) {
    server.creative = {{"template", "tpl_a"}, {"tpl_version", 3}, {"url", link}, {"sku", "game.b"}, {"assets", {{"bg", picture("bg.png")}}}};
    ads = make();
    ads->load_interstitial(Json{{"pid", "house1"}});
    ASSERT_TRUE(until([&] { return ads->ready; }));
    h->advance(40);  // the load's own answer comes on the next frame
    // Drops the load's event, so that the list compared below begins with "displayed".
    events.clear();
    ads->show_interstitial(Json::object());
    // Checked without a frame between, as the keys are blocked within the call itself.
    EXPECT_TRUE(g->KEY_EVENT_BLOCKED);
    h->advance(50);
    EXPECT_TRUE(h->tap("zerilo_creative_action"));
    h->advance(50);
    const bool store = std::string(link).rfind("https://", 0) == 0;
    // A tap that leads to the store closes the ad. The other link leaves it standing, so the close
    // button has to be tapped in that round.
    EXPECT_EQ(ads->view == nullptr, store) << link;
    if (!store) {
      EXPECT_TRUE(h->tap("zerilo_creative_close"));
    }
    h->advance(50);
    std::vector<std::string> actions;
    for (const auto& e : events) actions.push_back(e.value("action", ""));
    const std::vector<std::string> want =
        store ? std::vector<std::string>{"displayed", "clicked", "closed"} : std::vector<std::string>{"displayed", "closed"};
    EXPECT_EQ(actions, want);
    EXPECT_FALSE(g->KEY_EVENT_BLOCKED);
  }
  // Only the second round clicks through. Its report carries "asku" because the creative names a
  // sku.
  EXPECT_TRUE(until([&] {
    for (const auto& q : server.taken())
      if (q.count("cn") && q.find("cn")->second == "clicked" && q.count("asku")) return true;
    return false;
  }));
  // The back key closes the view only once it has stood a second.
  ads = make();
  ads->load_interstitial(Json{{"pid", "house1"}});
  ASSERT_TRUE(until([&] { return ads->ready; }));
  ads->show_interstitial(Json::object());
  // 500 and then 600 more make 1100, so the two key presses fall on either side of the second.
  h->advance(500);
  h->key("back");
  EXPECT_TRUE(ads->view);
  h->advance(600);
  h->key("back");
  EXPECT_FALSE(ads->view);
  EXPECT_FALSE(g->KEY_EVENT_BLOCKED);
  // The provider goes first, since its destructor takes the view and backdrop down while the stage
  // still stands.
  ads.reset();
  g->stage.reset();
  stage->detach();
}

// A tall window: the view is laid out in what the player sees, not in the whole window with
// its bars, and laid out again when the window takes another shape; its close still answers.
TEST_F(HouseAdsTest, TheViewFillsWhatThePlayerSeesAtEveryShapeOfTheWindow) {
  auto stage = std::make_shared<engine::display::Stage>();
  stage->attach(h->rt());
  g->stage = stage;
  h->inspector().watch(stage, nullptr);
  auto& screen = h->rt().screen();
  // Taller than it is wide, so the visible area and the window differ. It is set before the
  // overlay is loaded.
  screen.window_width = 600, screen.window_height = 700;
  lib_overlay::load();
  server.creative = {{"template", "tpl_a"}, {"tpl_version", 3}, {"url", ""}, {"sku", "game.b"}, {"assets", {{"bg", picture("bg.png")}}}};
  ads = make();
  ads->load_interstitial(Json{{"pid", "house1"}});
  ASSERT_TRUE(until([&] { return ads->ready; }));
  h->advance(40);
  ads->show_interstitial(Json::object());
  // Reads the area and ads->view anew at each call, because a new layout replaces the view object.
  auto expect_fits = [&] {
    const auto v = lib_overlay::visible_area();
    ASSERT_TRUE(ads->view);
    EXPECT_NEAR(ads->view->W, v.width(), 1e-6);
    EXPECT_NEAR(ads->view->H, v.height(), 1e-6);
    EXPECT_NEAR(ads->view->y, (v.top + v.bottom) / 2, 1e-6);
    const auto close = stage->find("zerilo_creative_close")->content_bounds();
    EXPECT_GE(close.y_min, v.top);
    EXPECT_LE(close.y_max, v.bottom);
  };
  expect_fits();
  EXPECT_NEAR(ads->view->H, 360, 1e-6) << "the design area's height, not the window's";
  screen.window_width = 1138, screen.window_height = 640;
  lib_overlay::follow_window();
  // The event that leads to the new layout. The overlay has been updated just before, so
  // visible_area already gives the new shape.
  h->rt().bus().post("window_resized");
  h->advance(50);
  expect_fits();
  EXPECT_EQ(stage->children().back(), ads->view) << "the new view stands over the backdrop";
  events.clear();
  // Tapping the replacement shows that its close hook was set too, and the missing backdrop shows
  // that close_view ran to its end.
  EXPECT_TRUE(h->tap("zerilo_creative_close"));
  h->advance(50);
  EXPECT_FALSE(ads->view);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().value("action", ""), "closed");
  EXPECT_FALSE(stage->find("zerilo_creative_back"));
  ads.reset();
  g->stage.reset();
  stage->detach();
}

}  // namespace
}  // namespace game::lib_ads_zerilo
