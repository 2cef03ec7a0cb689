#include "game/core/rate_dialog_file.hpp"

#include "engine/native/launcher.hpp"
#include "game/core/toolkit_test_support.hpp"

namespace game::rate_dialog_file {
namespace {

// The HUD's rate popup: counts the offers and keeps the answer's handler.
struct FakeHud {
  void show(std::function<void(int)> h) {
    ++shown;
    handler = std::move(h);
  }
  int shown = 0;
  std::function<void(int)> handler;
};

class RateDialogTest : public testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    g_.zerilo_settings["rateDialog"] = true;
    g_.zerilo_settings["rate_after_days"] = 3;
    g_.zerilo_settings["ReviewURL"] = "https://example.org/app";
    g_.utils.showRateDialog = true;
    hud = std::make_shared<FakeHud>();
    g_.utils.show_rate_dialog = [h = hud](std::function<void(int)> handler) { h->show(std::move(handler)); };
  }
  double now() const { return device_clock_->seconds(); }
  std::shared_ptr<FakeHud> hud;
};

TEST_F(RateDialogTest, WaitingPeriodAndItsBoundary) {
  EXPECT_FALSE(utils::rateDialog());  // first call: the file is made with choice 1 and now
  auto [choice, date] = getRateDialog();
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(date, (long long)now());
  device_clock_->advance(3 * 86400 - 1);
  EXPECT_FALSE(utils::rateDialog());
  device_clock_->advance(1);  // exactly three days: the boundary counts
  EXPECT_TRUE(utils::rateDialog());
  EXPECT_EQ(hud->shown, 1);

  hud->handler(2);  // not now: a new wait from the answer
  EXPECT_EQ(getRateDialog(), (std::pair<int, long long>{1, (long long)now()}));
  EXPECT_FALSE(utils::rateDialog());
  device_clock_->advance(3 * 86400);
  EXPECT_TRUE(utils::rateDialog());
  hud->handler(1);  // rate: the store page, and never again
  EXPECT_EQ(getRateDialog().first, 2);
  const auto& req = rt_->single<engine::native::Launcher>().requests();
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].details["url"], "https://example.org/app");
  device_clock_->advance(30 * 86400);
  EXPECT_FALSE(utils::rateDialog());
}

TEST_F(RateDialogTest, EarlyOfferAfterTheFirstRun) {
  g_.zerilo_settings["rate_after_first_run"] = 600;
  g_.session["first_run"] = now() - 600;
  EXPECT_FALSE(utils::rateDialog());  // exactly 600 s: not yet, and still available
  EXPECT_FALSE(g_.session.contains("first_day_rate"));
  g_.session["first_run"] = now() - 601;
  EXPECT_TRUE(utils::rateDialog());  // the file was only just made
  EXPECT_EQ(g_.session["first_day_rate"], 1);
  EXPECT_FALSE(utils::rateDialog());  // used up
  g_.utils.show_rate_dialog = nullptr;
  device_clock_->advance(3 * 86400);
  EXPECT_TRUE(utils::rateDialog());  // no HUD yet: still true, nothing shown, nothing stored
  EXPECT_EQ(getRateDialog().first, 1);
}

TEST_F(RateDialogTest, SwitchesOff) {
  g_.utils.showRateDialog = false;
  EXPECT_FALSE(utils::rateDialog());
  EXPECT_TRUE(std::filesystem::exists(docs_ / k_file));  // made all the same
  g_.utils.showRateDialog = true;
  g_.zerilo_settings["rateDialog"] = false;
  g_.zerilo_settings["rate_after_first_run"] = 600;
  g_.session["first_run"] = now() - 10000;
  EXPECT_FALSE(utils::rateDialog());
  EXPECT_FALSE(g_.session.contains("first_day_rate"));  // the early offer is not consumed
}

// Numbers of the file out of every range are brought into range, never cast as they are.
TEST_F(RateDialogTest, NumbersFromTheFileAreClamped) {
  utils::write_file_atomic(utils::path_for(k_file), "rate_dialog_choice<=>1e300~rate_dialog_first_show_date<=>-1e300~");
  auto [choice, date] = getRateDialog();
  EXPECT_EQ(choice, 1000000000);
  EXPECT_LT(date, 0);
}

}  // namespace
}  // namespace game::rate_dialog_file
