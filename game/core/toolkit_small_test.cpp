// The small parts of the toolkit: loading dots, screen bounds, the hand-building helpers
// and the developer aids.
#include "game/devtools/dev_aids.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_display_metrics.hpp"
#include "game/core/lib_loading.hpp"
#include "game/core/toolkit_test_support.hpp"
#include "game/core/utils2.hpp"

namespace game {
namespace {

class ToolkitSmallTest : public testing::ToolkitTest {};

// Three dots sit 30 apart around 0 and start a third of 1000 ms after one another, at 0, about 333
// and about 667 ms. The run_for calls stop between these moments to catch each dot before and
// after its start.
TEST_F(ToolkitSmallTest, LoadingDotsLightUpInTurn) {
  auto dots = lib_loading::new_loading_dots();
  stage_->insert(dots);
  ASSERT_EQ(dots->items.size(), 3u);
  EXPECT_DOUBLE_EQ(dots->items["dot_1"]->x, -30);
  EXPECT_DOUBLE_EQ(dots->items["dot_3"]->x, 30);
  for (auto& [k, d] : dots->items) EXPECT_DOUBLE_EQ(d->alpha, 0.25);
  EXPECT_NEAR(rt_->timers().remaining(lib_object::timer_slot(*dots->items["dot_2"], "timer")), 1000.0 / 3, 1e-9);
  run_for(50);
  EXPECT_GT(dots->items["dot_1"]->alpha, 0.9);  // lit at once
  EXPECT_DOUBLE_EQ(dots->items["dot_2"]->alpha, 0.25);
  // The clock now stands at 50 + 320 = 370 ms, past the second start but well before the third.
  run_for(320);
  EXPECT_GT(dots->items["dot_2"]->alpha, 0.9);
  EXPECT_DOUBLE_EQ(dots->items["dot_3"]->alpha, 0.25);
  dots->destroy();  // before the last dot started: it never does
  // This passes the third dot's start time. A timer or tween that outlived destroy() would show in
  // the two counts below.
  run_for(1000);
  EXPECT_EQ(lib_object::tweens().size(), 0u);
  EXPECT_EQ(rt_->timers().size(), 0u);

  // A single dot has no neighbours to be spread against, so it sits at 0 and not at -30.
  auto one = lib_loading::new_loading_dots({1, 30, 1000, 0.25});
  EXPECT_DOUBLE_EQ(one->items["dot_1"]->x, 0);
}

TEST_F(ToolkitSmallTest, ScreenBounds) {
  // The window is 40 higher than the content, and the surplus is split evenly: 20 above and 20
  // below give -20 to 340.
  rt_->screen().window_width = 480;  // content 480 x 320 seen through 480 x 360
  rt_->screen().window_height = 360;
  EXPECT_DOUBLE_EQ(lib_dimensions::min_y(), -20);
  EXPECT_DOUBLE_EQ(lib_dimensions::max_y(), 340);
  EXPECT_DOUBLE_EQ(lib_dimensions::H(), 360);

  const auto& m = lib_display_metrics::fields();
  EXPECT_DOUBLE_EQ(m.min_y, -20);
  EXPECT_DOUBLE_EQ(m.H, 360);
  rt_->screen().window_height = 320;  // shorter: the bounds do not shrink
  // A window of 320 read afresh would give 0 to 320, so the unchanged values show that recalc
  // keeps the widest bounds seen.
  lib_display_metrics::recalc();
  EXPECT_DOUBLE_EQ(m.min_y, -20);
  EXPECT_DOUBLE_EQ(m.max_y, 340);
  EXPECT_DOUBLE_EQ(m.H, 360);
}

// The surplus of 360 - 320 = 40 lies along the portrait width. After the axes are swapped it
// belongs to y, which therefore runs from -20 to 340, while x runs from 0 to 480 with its centre
// at 240.
TEST_F(ToolkitSmallTest, ScreenBoundsReadInPortraitAreTurnedToLandscape) {
  rt_->screen().wide = false;  // content 320 x 480 seen through 360 x 480
  rt_->screen().window_width = 360;
  rt_->screen().window_height = 480;
  EXPECT_DOUBLE_EQ(lib_dimensions::min_x(), 0);
  EXPECT_DOUBLE_EQ(lib_dimensions::max_x(), 480);
  EXPECT_DOUBLE_EQ(lib_dimensions::min_y(), -20);
  EXPECT_DOUBLE_EQ(lib_dimensions::max_y(), 340);
  EXPECT_DOUBLE_EQ(lib_dimensions::W(), 480);
  EXPECT_DOUBLE_EQ(lib_dimensions::H(), 360);
  EXPECT_DOUBLE_EQ(lib_dimensions::center_x(), 240);
}

TEST_F(ToolkitSmallTest, HandBuilders) {
  auto owner = lib_object::new_object();
  stage_->insert(owner);
  // The two scales multiply and do not replace each other: x is 2 * 0.5 = 1, while y takes 0.5
  // alone.
  auto img = utils2::create_image(*owner, "a", owner.get(), "a.png", 10, 10, {{"scale_x", 2}, {"scale", 0.5}});
  EXPECT_DOUBLE_EQ(img->x_scale, 1);
  EXPECT_DOUBLE_EQ(img->y_scale, 0.5);
  // Using the name again redirects items["a"] to the new image but does not remove the old one
  // from its parent.
  auto again = utils2::create_image(*owner, "a", owner.get(), "b.png", 10, 10);
  EXPECT_EQ(owner->items["a"], again);
  EXPECT_EQ(img->parent(), owner.get());  // the earlier image stays on screen
  // The nested properties win over the outer options, so x ends at 9 and not 4. The key "kind"
  // lands in props.
  auto g = utils2::create_group(*owner, "g", owner.get(), {{"x", 4}, {"properties", {{"x", 9}, {"kind", "box"}}}});
  EXPECT_DOUBLE_EQ(g->x, 9);
  EXPECT_EQ(g->props["kind"], "box");

  int first = 0, second = 0;
  utils2::create_timer(*owner, "t", 100, [&] { ++first; });
  // A timer made under a name already in use replaces the earlier one, so the first callback never
  // runs. The 200 ms wait is twice the delay, which also shows that the second fires just once.
  utils2::create_timer(*owner, "t", 100, [&] { ++second; });
  run_for(200);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  EXPECT_DOUBLE_EQ(utils2::calculate_magnitude_between_to_points(0, 0, 3, 4), 5);
  g->x = 30;
  g->rotation = 30;
  // Converting from a group to itself must give the point back. The shift and rotation set before
  // make a one-sided conversion visible.
  auto p = utils2::get_converted_pos(*g, *g, 7, 8);
  EXPECT_NEAR(p.x, 7, 1e-9);
  EXPECT_NEAR(p.y, 8, 1e-9);
  auto layer = std::make_shared<engine::display::Group>();
  layer->x = 100;
  stage_->insert(layer);
  // Changing the parent must not move the image on screen: it stood at 0 and the layer stands at
  // 100, so its x inside the layer becomes -100.
  utils2::convert_to_layer_with_position(img, *layer);
  EXPECT_EQ(img->parent(), layer.get());
  EXPECT_NEAR(img->x, -100, 1e-9);
  Json list = {1, 2, 3, 2};
  // Removes the first matching value, not an index and not every match: the last 2 stays.
  utils2::remove_from_table(list, 2);
  EXPECT_EQ(list, Json({1, 3, 2}));
}

TEST_F(ToolkitSmallTest, DeveloperAids) {
  EXPECT_EQ(dev_aids::table_2_kel(Json::object()), "{\n}\n");
  // A value that is not a table writes only the prefix, without the 42.
  EXPECT_EQ(dev_aids::table_2_kel(42, "", "x = "), "x = ");
  // The quote inside the nested string tests the escaping; unescaped, the output would not parse
  // back to the same table.
  const Json t = {{"a", 1}, {"b", {{"c", "q\"uote"}}}};
  EXPECT_EQ(Json::parse(dev_aids::table_2_kel(t)), t);  // what it writes is JSON
  // With the last argument true the output is compact, on one line and without spaces.
  EXPECT_EQ(dev_aids::table_2_kel(t, "", "", true), R"({"a":1,"b":{"c":"q\"uote"}})");
  std::vector<dev_aids::Point> pts = {{1, 2}, {3, 4}};
  EXPECT_EQ(dev_aids::outline2polygon(dev_aids::polygon2outline(pts)), pts);

  auto n = std::make_shared<engine::display::Rect>(20, 20);
  stage_->insert(n);
  dev_aids::show_coords(n);  // the setting `debug` is off: nothing attached
  EXPECT_FALSE(n->has_touch_listeners());
#ifndef NDEBUG
  g_.zerilo_settings["debug"] = true;
  dev_aids::show_coords(n);
  engine::TouchEvent e;
  e.x = e.x_start = 5;
  stage_->dispatch(e);
  e.phase = engine::TouchPhase::moved;
  // x_start stays at 5, so the drag covers 25 - 5 = 20, and the node moves from 0 to 20.
  e.x = 25;
  stage_->dispatch(e);
  EXPECT_DOUBLE_EQ(n->x, 20);
  e.phase = engine::TouchPhase::ended;
  stage_->dispatch(e);
  EXPECT_EQ(lines_with("coords: x = 20, y = 0"), 1);
  // The timer is still waiting when print_timers runs, since no time passes in between; that makes
  // the count 1.
  rt_->timers().after(500, [](const engine::TimerEvent&) {});
  EXPECT_NE(dev_aids::print_timers().find("timer count: 1"), std::string::npos);
#endif
}

#ifndef NDEBUG
TEST_F(ToolkitSmallTest, DeveloperOverlays) {
  auto& st = dev_aids::state();
  // The argument is the current running state, not the wanted one: passing false shows the
  // display, passing true hides it.
  dev_aids::displayMemUsage(st.mem_running);  // the cheat panel's toggle: shows ...
  EXPECT_TRUE(st.mem_running);
  ASSERT_TRUE(st.mem_group);
  EXPECT_EQ(st.mem_group->parent(), stage_.get());
  frame();
  dev_aids::displayMemUsage(st.mem_running);  // ... then hides
  EXPECT_FALSE(st.mem_running);
  EXPECT_FALSE(st.mem_group);
  EXPECT_NE(dev_aids::memUsage("x ").find("x | MEM: "), std::string::npos);

  g_.zerilo_settings["simulateAds"] = true;
  g_.zerilo_settings["showAds"] = true;
  dev_aids::simulateAds(nullptr, true);
  ASSERT_TRUE(st.ad);
  // This extra pointer keeps the ad alive after st.ad is cleared, so that its missing parent can
  // still be checked.
  auto shown = st.ad;
  g_.zerilo_settings["simulateAds"] = false;
  dev_aids::simulateAds();  // switched off: only removes the one shown
  EXPECT_FALSE(st.ad);
  EXPECT_EQ(shown->parent(), nullptr);

  std::vector<std::string> shots;
  st.save_screen = [&](const std::string& path, int mode) {
    shots.push_back(std::filesystem::path(path).filename().string() + ":" + std::to_string(mode));
    return true;
  };
  dev_aids::screenshotButton(2);
  // Each pass is a full tap, a press and a release. Two taps must give two shots with file numbers
  // 1 and 2, both in the mode handed to screenshotButton.
  for (int i = 0; i < 2; ++i) {
    engine::TouchEvent e;
    e.x = 100;
    e.y = 10;
    stage_->dispatch(e);
    e.phase = engine::TouchPhase::ended;
    stage_->dispatch(e);
  }
  EXPECT_EQ(shots, (std::vector<std::string>{"shots_android_1.jpg:2", "shots_android_2.jpg:2"}));
  EXPECT_EQ(lines_with("taking screenshot: shots_android_2.jpg"), 1);

  auto g = dev_aids::grid(40, 40);
  ASSERT_TRUE(g);
  EXPECT_GT(g->num_children(), 10u);
  ASSERT_TRUE(dev_aids::safe_frame());
}

TEST_F(ToolkitSmallTest, SkeletonExportSplitsClips) {
  // "idle" is an empty clip on purpose: it must still get its own file and its entry in the
  // animation list.
  const Json skeleton = {{"bones", {{{"name", "root"}}}}, {"animations", {{"walk", {{"bones", Json::object()}}}, {"idle", Json::object()}}}};
  ASSERT_TRUE(utils::write_file_atomic(docs_ / "skel_src.json", skeleton.dump()));
  // The exporter is given a bare file name, so the resource folder is pointed at the place where
  // the source was just written.
  g_.resource_dir = docs_;
  ASSERT_TRUE(dev_aids::skeleton_export_animations("skel_src.json", "skel_out", "dog_"));
  EXPECT_EQ(*utils::loadTable("dog_walk.json"), skeleton["animations"]["walk"]);
  EXPECT_EQ(utils::loadTable("dog_animation_list.json")->size(), 2u);
  // The exported skeleton keeps its "animations" key, but the clips have moved out into their own
  // files.
  EXPECT_TRUE((*utils::loadTable("skel_out.json"))["animations"].empty());
  EXPECT_EQ(lines_with("EXPORTING ANIMATION: dog_idle.json"), 1);
}
#endif

}  // namespace
}  // namespace game
