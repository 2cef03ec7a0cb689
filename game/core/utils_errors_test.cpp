/*
 * Runs the error reporting of utils and the console from a thrown exception to the finished text.
 * The fixture listens on the runtime's bus and collects the parameters of events logged as
 * "errors", so a test can count reports apart from what the console shows. Tests of the handler
 * call utils::handleErrors first and then raise errors through failing_frame or handle_error. The
 * others fill the scene and breadcrumb state in g_.utils and compare the text that
 * build_error_report makes of it.
 */
#include <stdexcept>

#include "game/core/analytics_recorder.hpp"
#include "game/core/core_test_support.hpp"
#include "game/core/utils.hpp"
#include "game/core/console.hpp"

namespace game {
namespace {

using testing::CoreTest;

class ErrorHandler : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    rt_->bus().add("analytics_event", [this](Json& e) {
      if (e["log_name"] == "errors") reports_.push_back(e["log_params"].get<std::string>());
    });
  }
  // Makes one frame whose enter-frame handler throws.
  void failing_frame(const std::string& what) {
    // The handler is removed again after its one frame, or later frames would throw too. That
    // works because the exception does not leave frame().
    auto id = rt_->on_enter_frame([what](const engine::FrameInfo&) { throw std::runtime_error(what); });
    frame();
    rt_->remove_stage(id);
  }
  void TearDown() override {
    console::stop();
    CoreTest::TearDown();
  }
  // The texts on the console, oldest first, each in red.
  std::vector<std::string> console_lines() const {
    std::vector<std::string> out;
    for (const auto& l : console::state().lines) {
      // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
      // function that returns one.
      EXPECT_EQ(l->color.r, 1);
      EXPECT_EQ(l->color.g, 0);
      out.push_back(l->text);
    }
    return out;
  }
  std::vector<std::string> reports_;
};

TEST_F(ErrorHandler, Timestamps) {
  EXPECT_EQ(utils::get_timestamp(0), "00:00.000");
  EXPECT_EQ(utils::get_timestamp(59'999), "00:59.999");
  // The argument is in milliseconds: 3'723'004 is 3'600'000 + 2 * 60'000 + 3'000 + 4.
  EXPECT_EQ(utils::get_timestamp(3'723'004), "1:02:03.004");
}

TEST_F(ErrorHandler, SixSceneEventsKeepTheNewestFive) {
  utils::enable_scene_info_in_non_fatals();
  for (const char* scene : {"home_livingroom", "home_kitchen", "home_bedroom"}) {
    clock_->advance(1000);
    utils::record_scene_event(scene, "goto");
    utils::record_scene_event(scene, "did_show");
  }
  ASSERT_EQ(g_.utils.scene_stack->size(), 5u);
  // The stack holds the newest event first, while the report below lists the oldest first.
  EXPECT_EQ(g_.utils.scene_stack->front().scene, "home_bedroom");
  std::string report = utils::build_error_report("boom", "");
  EXPECT_EQ(report.find("game_started"), std::string::npos);
  // The columns are 15 wide (home_livingroom) and 8 wide (did_show), each followed by two blanks,
  // so the times start at column 27.
  EXPECT_EQ(report.substr(0, report.find("\n\nTime")),
            "\n"
            "home_livingroom  did_show  00:01.000\n"
            "home_kitchen     goto      00:02.000\n"
            "home_kitchen     did_show  00:02.000\n"
            "home_bedroom     goto      00:03.000\n"
            "home_bedroom     did_show  00:03.000");
  // The head's timestamp lines up after the scene and phase columns.
  EXPECT_NE(report.find("\nTime of error: " + std::string(15 + 8 + 4 - 15, ' ') + "00:03.000\n"), std::string::npos);
}

TEST_F(ErrorHandler, WithoutTheSceneHistoryTheReportStartsWithTheHead) {
  utils::record_scene_event("ignored", "goto");
  std::string report = utils::build_error_report("bad thing", "\nstack traceback:");
  // The traceback text follows the message directly, so it has to bring its own leading line
  // break.
  EXPECT_EQ(report, "\nTime of error: 00:00.000\n\nError: bad thing\nstack traceback:\n");
}

TEST_F(ErrorHandler, BreadcrumbsKeepTwentyAndTheReportCarriesThem) {
  for (int i = 1; i <= 25; ++i) utils::log_error_data({"crumb", i});
  ASSERT_EQ(g_.utils.print_stack->size(), 20u);
  // Unlike the scene stack, this one has its oldest entry in front: of 25 crumbs the first five
  // are gone.
  EXPECT_EQ(g_.utils.print_stack->front(), "(00:00.000):  crumb 6");
  std::string report = utils::build_error_report("x", "");
  EXPECT_EQ(report.find("crumb 5\n"), std::string::npos);
  EXPECT_NE(report.find("\n\n(00:00.000):  crumb 6\n"), std::string::npos);
  EXPECT_NE(report.find("crumb 25\n"), std::string::npos);
}

TEST_F(ErrorHandler, WithPrintDebugTheReportCarriesTheNewest21) {
  g_.zerilo_settings["print_debug"] = true;
  for (int i = 1; i <= 25; ++i) utils::log_error_data({"crumb", i});
  EXPECT_EQ(g_.utils.print_stack->size(), 25u);
  std::string report = utils::build_error_report("x", "");
  // Nothing is dropped from the stack in this mode; the report itself leaves out the first 25 - 21
  // = 4.
  EXPECT_EQ(report.find("crumb 4\n"), std::string::npos);
  EXPECT_NE(report.find("crumb 5\n"), std::string::npos);
}

TEST_F(ErrorHandler, TheDescriptionIsCarriedOnce) {
  g_.utils.error_description = "loading the spa pool";
  std::string first = utils::build_error_report("x", "");
  EXPECT_NE(first.find("00:00.000\nloading the spa pool\n\n\nError: x"), std::string::npos);
  // Building a report uses up the description, so the second call no longer finds it.
  EXPECT_EQ(utils::build_error_report("x", "").find("spa pool"), std::string::npos);
}

TEST_F(ErrorHandler, DebugBuildsAbsorbTenErrorsThenLeaveThemToThePlatform) {
  g_.zerilo_settings["debug"] = true;
  utils::handleErrors();
  EXPECT_TRUE(console::state().enabled);
  EXPECT_EQ(console::state().font_size, 6);
  failing_frame("error 1");
  auto shown = console_lines();
  // Each error takes four console lines, from a header with the remaining count to a closing rule.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "> -- RUNTIME ERROR ( 9 ) " + std::string(43, '-'));
  EXPECT_EQ(shown[1], "> error in frame handler: error 1");
  EXPECT_EQ(shown[3], "> " + std::string(63, '-'));
  for (int i = 2; i <= 11; ++i) failing_frame("error " + std::to_string(i));
  EXPECT_EQ(reports_.size(), 11u);
  shown = console_lines();
  ASSERT_GE(shown.size(), 8u);
  // The last eight lines belong to errors 10 and 11, whose counts are 0 and -1. The eleventh is
  // still shown and reported.
  EXPECT_EQ(shown[shown.size() - 8], "> -- RUNTIME ERROR ( 0 ) " + std::string(43, '-'));
  EXPECT_EQ(shown[shown.size() - 4], "> -- RUNTIME ERROR ( -1 ) " + std::string(43, '-'));
  EXPECT_EQ(shown.back(), "> " + std::string(63, '-'));
  // Only the eleventh reached the platform's own handling.
  EXPECT_EQ(lines_with("RUNTIME: error in frame handler: error"), 1);
  EXPECT_EQ(lines_with("RUNTIME: error in frame handler: error 11"), 1);
}

TEST_F(ErrorHandler, ReleaseBuildsAbsorbEveryError) {
  utils::handleErrors();
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(utils::handle_error("e"));
  failing_frame("late");
  EXPECT_EQ(lines_with("RUNTIME:"), 0);
  EXPECT_TRUE(console::state().enabled);
  EXPECT_TRUE(console_lines().empty());
  // One hundred direct calls and one failing frame.
  EXPECT_EQ(reports_.size(), 101u);
  utils::handleErrors(true);
  failing_frame("unhandled");
  EXPECT_EQ(lines_with("RUNTIME: error in frame handler: unhandled"), 1);
}

}  // namespace
}  // namespace game
