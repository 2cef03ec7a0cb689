// The notice strip against a loopback notice server: the request, the strip's lines, the
// seen file, the reports, the banner and the way to the privacy page.
#include "game/lib_ads/lib_gdpr_notice.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/display/text.hpp"
#include "engine/native/native.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_gdpr_notice {
namespace {

// A loopback HTTP server on its own thread that records each request. The mutex guards the
// recorded lists; `answer` is read on the server thread without a lock for the test's side, so the
// tests set it before calling init().
class NoticeServer {
 public:
  NoticeServer() {
    server_.Get("/get_gdpr_config.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(m_);
      const std::string action = req.has_param("action") ? req.get_param_value("action") : "";
      actions_.push_back(action);
      queries_.push_back(req.target);
      // Only the "open" report can be made to fail; the configuration request and "close" still
      // succeed.
      if (!action.empty() && fail_open && action == "open") {
        res.status = 500;
      }
      res.set_content(action.empty() ? answer : "{}", "application/json");
    });
    // The system picks a free port, so host() is valid only after the constructor has run.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~NoticeServer() {
    // Ends the listening loop; without it the join would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> actions() {
    std::lock_guard<std::mutex> lock(m_);
    // Returns a copy made under the lock, so a test can compare it while requests still arrive.
    return actions_;
  }
  std::vector<std::string> queries() {
    std::lock_guard<std::mutex> lock(m_);
    return queries_;
  }
  std::string answer = R"({"t": "We care about your data"})";
  std::atomic<bool> fail_open{false};

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex m_;
  std::vector<std::string> actions_, queries_;
  int port_ = 0;
};

// Counts the banner calls. A show takes effect only when `keep_banner_hidden` is false, so the
// tests notice if the notice code leaves that flag set.
class CountingAds : public AdFacade {
 public:
  bool is_banner_shown() const override { return shown; }
  void hide_banner(bool destroy = false, bool keep_state = false) override {
    AdFacade::hide_banner(destroy, keep_state);
    ++hides;
    shown = false;
  }
  std::optional<bool> show_banner(bool next = false, bool keep_state = false) override {
    AdFacade::show_banner(next, keep_state);
    ++shows;
    shown = !keep_banner_hidden;
    return shown;
  }
  bool shown = true;
  int hides = 0, shows = 0;
};

class Notice_ : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    engine::native::NativeSettings ns;
    // The loopback server speaks plain http, so both this switch and the `network_mode` setting
    // must allow it.
    ns.allow_http = true;
    ns.paths.documents = docs;
    overlay = std::make_shared<engine::display::Group>();
    native = std::make_unique<engine::native::NativeServices>(h->rt(), overlay, ns);
    g->native = native.get();
    scenes = std::make_unique<engine::scene::SceneManager>(h->rt(), lib_object::tweens());
    for (const char* n : {"room_a", "room_b"})
      scenes->register_scene(n, [] { return std::make_shared<GameScene>(); });
    stage = show_scenes(*scenes);
    // A scene has to be current before init(), which otherwise logs an error and adds no scene
    // hook.
    scenes->goto_scene("room_a");
    h->advance(50);
    // The alert test compares the English question, so the language table must be loaded.
    g->curr_lang = *languages::load_table("language_eng");
    ads = std::make_shared<CountingAds>();
    g->lib_ads = ads;
    g->zerilo_settings.update({{"gdpr_notice_host", server.host()}, {"network_mode", "http://"},
                               {"allow_plain_http", true}, {"targetPlatform", "play"}, {"sku", "com.tolvy.pet"},
                               {"showAds", true}, {"privacy_policy_url", "https://tolvy.example/privacy"}});
  }
  void TearDown() override {
    // Comes first, while the network layer and the ads still exist, because it cancels the request
    // and gives the banner back.
    destroy();
    parental_gate::close();
    g->lib_ads.reset();
    // The global pointer is cleared before `native` is freed below, so it never points to a
    // deleted object.
    g->native = nullptr;
    g->stage.reset();
    g->composer = nullptr;
    stage.reset();
    scenes.reset();
    native.reset();
    RoomsTest::TearDown();
  }
  // Frames until the condition holds; the server answers on its own thread.
  bool wait_for(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Answers are handed over on frames, so sleeping alone would never meet the condition.
      h->advance(17);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool seen() { return utils::fileExists("gdpr_notice.json"); }
  static double strip_height(const std::shared_ptr<Notice>& n) {
    for (const auto& c : n->children())
      if (c->name == "gdpr_notice_bg") return c->height();
    return 0;
  }

  // Declared first, so among these members it is destroyed last.
  NoticeServer server;
  std::shared_ptr<engine::display::Group> overlay;
  std::unique_ptr<engine::native::NativeServices> native;
  std::unique_ptr<engine::scene::SceneManager> scenes;
  std::shared_ptr<engine::display::Stage> stage;
  std::shared_ptr<CountingAds> ads;
};

// For one line the offset is 13, so the centre is 13 / 2 - 0.5 * 13 = 0, the middle of the strip.
TEST(NoticeLines, HeightAndLineCentres) {
  EXPECT_DOUBLE_EQ(lines_for(1).height, 23);
  EXPECT_DOUBLE_EQ(lines_for(1).offset, 13);
  EXPECT_EQ(line_centres(1), std::vector<double>{0});
  EXPECT_DOUBLE_EQ(lines_for(3).height, 49);
  EXPECT_DOUBLE_EQ(lines_for(3).offset, 10);
  EXPECT_EQ(line_centres(3), (std::vector<double>{-14.5, -1.5, 11.5}));
}

TEST_F(Notice_, TheRequestIsEncodedAndAnEAnswerOnlyWritesTheSeenFile) {
  g->zerilo_settings["more_games_app_id"] = "tolvy pet";
  server.answer = R"({"t": "e"})";
  init();
  ASSERT_TRUE(wait_for([&] { return seen(); }));
  // The setting `more_games_app_id` wins over the sku's "pet", its space is encoded as %20, and
  // `fv` is 0 because `showAds` is on.
  EXPECT_EQ(server.queries().at(0), "/get_gdpr_config.php?store=play&app=tolvy%20pet&bid=com.tolvy.pet&fv=0");
  EXPECT_FALSE(notice());
  EXPECT_EQ(ads->hides, 0);
  // With the seen file in place (whatever it holds) the server is not asked again.
  std::ofstream(docs / "gdpr_notice.json") << "";
  destroy();
  // Calls init() directly, since start() would do nothing after a first run.
  init();
  h->advance(300);
  EXPECT_EQ(server.queries().size(), 1u);
}

TEST_F(Notice_, AStripFadesInWritesTheSeenFileAndClosesWithTheBannerBack) {
  init();
  ASSERT_TRUE(wait_for([&] { return notice() != nullptr; }));
  auto n = notice();
  EXPECT_EQ(ads->hides, 1);
  EXPECT_DOUBLE_EQ(strip_height(n), 23);
  // Twice the 50 ms fade, so its completion step has written the file.
  h->advance(100);
  EXPECT_TRUE(seen());
  EXPECT_TRUE(h->inspector().find_on_screen("gdpr_notice"));
  ASSERT_TRUE(h->tap("gdpr_notice_close"));
  // The tap only starts the fade-out; the strip and its hold on the banner end when that fade
  // completes.
  h->advance(100);
  EXPECT_FALSE(notice());
  EXPECT_EQ(ads->shows, 1);
  EXPECT_FALSE(ads->keep_banner_hidden);
  // No reports were asked for.
  EXPECT_EQ(server.actions(), std::vector<std::string>{""});
}

TEST_F(Notice_, AFailedOpenReportWritesNothingAndTheCloseReportStillGoes) {
  // The doubled backslash survives JSON parsing as a backslash and an n, which show_notice()
  // splits into two lines.
  server.answer = R"({"t": "Line one\\nLine two", "n": 1})";
  server.fail_open = true;
  init();
  // The first request is the configuration and the second the "open" report sent after the
  // fade-in.
  ASSERT_TRUE(wait_for([&] { return server.actions().size() >= 2; }));
  // The server's 500 has reached the game once no request is pending.
  ASSERT_TRUE(wait_for([&] { return native->http.pending() == 0; }));
  h->advance(200);
  EXPECT_FALSE(seen());
  // Two lines give 2 * 13 + 10 = 36, and the strip stays up although its report failed.
  EXPECT_DOUBLE_EQ(strip_height(notice()), 36);
  // Leaving the scene stops the module: the strip goes with the "close" report.
  scenes->goto_scene("room_b");
  // The scene hook destroys the strip. Its "close" report isn't the tracked request, so the
  // module's cancelling doesn't touch it.
  ASSERT_TRUE(wait_for([&] { return server.actions().size() >= 3; }));
  EXPECT_EQ(server.actions(), (std::vector<std::string>{"", "open", "close"}));
  EXPECT_FALSE(notice());
  EXPECT_EQ(ads->shows, 1);
}

TEST_F(Notice_, ClosingBeforeTheFadeEndsSendsNoOpenReport) {
  server.answer = R"({"t": "Hello", "n": 2})";
  init();
  ASSERT_TRUE(wait_for([&] { return notice() != nullptr; }));
  // Does what the close button does, before the fade-in has completed.
  notice()->clicked = true;
  notice()->close();
  ASSERT_TRUE(wait_for([&] { return server.actions().size() >= 2; }));
  h->advance(200);
  // Cancelling the fade-in also drops its completion step, the only place that sends "open".
  EXPECT_EQ(server.actions(), (std::vector<std::string>{"", "close"}));
  EXPECT_FALSE(seen());
}

TEST_F(Notice_, ALateAnswerAfterTheSceneWasLeftIsIgnored) {
  init();
  // Leaves the scene while the request is still open, so the hook stops the module.
  scenes->goto_scene("room_b");
  h->advance(300);
  // Real time for the server thread to answer; the frames after it would deliver a reply that was
  // still awaited.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  h->advance(300);
  EXPECT_FALSE(notice());
  EXPECT_FALSE(seen());
}

TEST_F(Notice_, ATapAsksTheGateAndOnlyAnHttpsPageOpens) {
  // `pp` is the address from the server and `opened` the one expected in the browser. Only the
  // https address is kept; the other two give way to the setting.
  struct Case {
    const char* pp;
    const char* opened;
  } cases[] = {{"https://example.org/pp", "https://example.org/pp"},
               {"http://example.org/pp", "https://tolvy.example/privacy"},
               {"javascript:alert(1)", "https://tolvy.example/privacy"}};
  for (const auto& k : cases) {
    Options o;
    o.text = "Tap me";
    o.privacy_url = privacy_address(k.pp);
    // With the gate on, the tap must stop there; switched off further down, the same tap goes
    // straight to the alert.
    g->zerilo_settings["parental_gate"] = true;
    show_notice(o);
    h->advance(100);
    ASSERT_TRUE(h->tap("gdpr_notice_bg"));
    ASSERT_TRUE(parental_gate::is_open());
    // The strip stays above the gate's backdrop.
    h->advance(20);
    // The last child is drawn in front, so this checks the listener that lifts the strip each
    // frame.
    EXPECT_EQ(stage->children().back().get(), notice().get());
    parental_gate::close();
    g->zerilo_settings["parental_gate"] = false;
    ASSERT_TRUE(h->tap("gdpr_notice_bg"));
    // An alert is open now, and pressing its second button means "yes".
    auto top = native->alerts.top();
    ASSERT_TRUE(top);
    EXPECT_EQ(native->alerts.options(*top)->text, "Would you like to visit our Privacy Policy webpage?");
    native->launcher.clear_requests();
    native->alerts.press(*top, 2);
    h->advance(50);
    ASSERT_EQ(native->launcher.requests().size(), 1u);
    EXPECT_EQ(native->launcher.requests()[0].details.value("url", ""), k.opened);
    // Removes the strip so that the next case starts without one.
    notice()->destroy();
  }
}

TEST_F(Notice_, AVeryLongLineIsScaledToFit) {
  Options o;
  // Without a separator this stays one line, so only scaling can make it fit.
  o.text = std::string(400, 'W');
  auto n = show_notice(o);
  for (const auto& child : n->children()) {
    if (child->name != "gdpr_notice_line") continue;
    const auto b = child->content_bounds();
    // 30 is the margin lay_out() keeps free; 0.01 allows for rounding.
    EXPECT_LE(b.x_max - b.x_min, lib_dimensions::W() - 30 + 0.01);
  }
}

}  // namespace
}  // namespace game::lib_gdpr_notice
