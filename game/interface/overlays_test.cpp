// The achievements and settings overlays over a room, opened through the HUD.
#include <functional>
#include <set>

#include "engine/display/text.hpp"
#include "engine/native/notifications_stand_in.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/languages.hpp"
#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/interface/scene_achievements.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/scene_settings.hpp"
#include "game/services/lib_notification.hpp"

namespace game {
namespace {

using engine::display::Node;
using engine::display::NodePtr;

// Opens each overlay through the HUD's calls, advances the clock past its transition and then
// looks its nodes up by name. Both scenes are registered before a test begins, so a test only sets
// the settings it depends on.
class Overlays : public home_lib_interface::testing::DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    g->composer = scenes.get();
    scene_achievements::register_scene(*scenes);
    scene_settings::register_scene(*scenes);
  }
  // The shown nodes of that name under the overlay (with `hidden`, the hidden ones too).
  std::vector<NodePtr> named(const std::string& name, bool hidden = false) {
    std::vector<NodePtr> out;
    auto* o = scenes->overlay();
    if (!o) return out;
    // A hidden node ends the walk for its whole subtree, so a visible child of a hidden row is not
    // found either. It is a std::function because the lambda calls itself.
    std::function<void(const NodePtr&)> walk = [&](const NodePtr& n) {
      if (!n->is_visible && !hidden) return;
      if (n->name == name) out.push_back(n);
      if (auto grp = std::dynamic_pointer_cast<engine::display::Group>(n))
        for (const auto& c : grp->children()) walk(c);
    };
    walk(o->view());
    return out;
  }
  // Looks at direct children only and needs `n` to be a group; the result is empty when no text
  // has that name.
  std::string text_of(const NodePtr& n, const std::string& child) {
    auto grp = std::dynamic_pointer_cast<engine::display::Group>(n);
    for (const auto& c : grp->children())
      if (c->name == child)
        if (auto t = std::dynamic_pointer_cast<engine::display::Text>(c)) return t->text;
    return {};
  }
};

TEST_F(Overlays, TheAchievementsListShowsStepsHeldToTheGoalInTwoColumns) {
  Json table = Json::object();
  for (int i = 1; i <= 7; ++i)
    table["achievement_" + std::to_string(i)] = {{"play", "a" + std::to_string(i)}, {"max_steps", 5},
                                                 {"name_array", "achievements_names"}, {"name_index", i}, {"reward", 3}};
  g->zerilo_settings["achievements"] = table;
  // Seven steps against a goal of five: the box has to read "5 / 5", and this one counts as the
  // single reached achievement in the "1/7" below.
  lib_stats::set_game_data("achievement_1", 7, true);
  std::vector<std::string> phases;
  h->rt().bus().add("achievements_display_event", [&](Json& e) { phases.push_back(e["phase"]); });
  home_lib_interface::show_achievements(true);
  h->advance(400);
  ASSERT_EQ(scenes->overlay_name(), "scene_achievements");
  const auto first = named("achievement_achievement_1");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(text_of(first[0], "steps"), "5 / 5");
  EXPECT_EQ(text_of(named("achievement_achievement_2")[0], "steps"), "0 / 5");
  // Seven boxes: the last row holds one, in the left column.
  const auto last = named("achievement_achievement_7", true)[0];
  EXPECT_EQ(last->x, named("achievement_achievement_1")[0]->x);
  EXPECT_LT(named("achievement_achievement_1")[0]->x, named("achievement_achievement_2")[0]->x);
  // Rows are 75 apart and the first is at 47; box 7 is in row (7 + 1) / 2 = 4, three rows further
  // down, at 272.
  EXPECT_EQ(last->y, 47 + 75 * 3);
  // Only the rows that reach into the list's strip are shown, the others in turn as it scrolls.
  auto list = std::dynamic_pointer_cast<engine::widgets::ScrollView>(named("achievements_list")[0]);
  ASSERT_TRUE(list);
  // Checks the left column alone, boxes 1, 3, 5 and 7 for rows 1 to 4, since the seventh box has
  // no neighbour on the right.
  auto shown_rows = [&] {
    std::vector<int> rows;
    for (int i = 1; i <= 7; i += 2)
      if (!named("achievement_achievement_" + std::to_string(i)).empty()) rows.push_back((i + 1) / 2);
    return rows;
  };
  // The first and fourth rows start 225 apart. In a list that tall all four could be in view at
  // once, and the checks for hidden rows would say nothing.
  ASSERT_LT(list->height(), 75 * 3.0) << "the fixture's list shows fewer than four rows";
  const auto top_rows = shown_rows();
  EXPECT_EQ(top_rows.front(), 1);
  EXPECT_LT(top_rows.size(), 4u);
  list->scroll_to_position(std::nullopt, list->min_y(), 0);
  h->advance(20);
  const auto bottom_rows = shown_rows();
  EXPECT_EQ(bottom_rows.back(), 4);
  EXPECT_LT(bottom_rows.size(), 4u);
  EXPECT_FALSE(named("achievement_achievement_7").empty());
  EXPECT_TRUE(named("achievement_achievement_1").empty());
  auto info = std::dynamic_pointer_cast<engine::display::Text>(named("achievements_info")[0]);
  // Only the count is compared, with its trailing space, so the wording after it is free to
  // change.
  EXPECT_EQ(info->text.substr(0, 4), "1/7 ");

  home_lib_interface::show_achievements(false);
  h->advance(400);
  // The whole list is compared, so a repeated or missing event fails as well as a wrong order.
  EXPECT_EQ(phases, (std::vector<std::string>{"show", "hide"}));
  // One helper folds all white space into single spaces and trims the ends; the other keeps the
  // first line break and turns the later one into a space.
  EXPECT_EQ(scene_achievements::one_line(" A\ntitle   here "), "A title here");
  EXPECT_EQ(scene_achievements::two_lines("one\ntwo\nthree"), "one\ntwo three");
}

TEST_F(Overlays, TheSettingsPanelsHeightAndBannerClearanceFollowTheSettings) {
  g->zerilo_settings.update({{"showAds", false}, {"force_show_rewarded", false}, {"push_notifications", false}});
  EXPECT_EQ(scene_settings::panel_height(), 197.5);
  g->zerilo_settings["push_notifications"] = true;
  // The notifications row adds 35 to the height. The setting stays on for the rest of the test,
  // and the clearance figures below rest on half of 232.5, which is 116.25.
  EXPECT_EQ(scene_settings::panel_height(), 232.5);
  EXPECT_EQ(scene_settings::banner_clearance(0, 160), 0);  // no ads
  g->zerilo_settings["showAds"] = true;
  // The panel's top at 160 - 116.25 = 43.75 lies above the strip's end (50) + 15: moved by 21.25.
  EXPECT_DOUBLE_EQ(scene_settings::banner_clearance(0, 160), 50 - 43.75 + 15);
  // With the strip's end 40 higher, at 10, adding 15 gives 25, which is still above the panel's
  // top at 43.75, so nothing has to move.
  EXPECT_EQ(scene_settings::banner_clearance(-40, 160), 0);
  // A banner in the window's band covers no strip of the screen: the panel stays centred.
  lib_overlay::set_band(engine::BandEdge::top, 50);
  EXPECT_EQ(scene_settings::banner_clearance(0, 160), 0);
  // The band is taken away again so that the last zero comes from `banners_disabled` and not from
  // the band.
  lib_overlay::set_band(engine::BandEdge::none, 0);
  g->zerilo_settings["banners_disabled"] = true;
  EXPECT_EQ(scene_settings::banner_clearance(0, 160), 0);
}

TEST_F(Overlays, TheSettingsOverlayIgnoresItsBackgroundWhileOpeningAndPreloadsOnceForAChangedVideoSwitch) {
  // The rewarded and notification switches are on because the test looks for the "video_ads" and
  // "notifications" rows.
  g->zerilo_settings.update({{"showAds", false}, {"force_show_rewarded", true}, {"push_notifications", true}});
  g->session["show_video"] = true;
  int preloads = 0;
  h->rt().bus().add("rewarded_video_event", [&](Json& e) { preloads += e["action"] == "preload"; });
  home_lib_interface::show_settings(true);
  h->advance(100);
  ASSERT_EQ(scenes->overlay_name(), "scene_settings");
  // Comes 100 ms after opening, and the overlay is checked 50 ms later; the same tap at the end of
  // the test, on a grown panel, does close it.
  h->tap(6, 6);  // the background, while the panel still grows
  h->advance(50);
  EXPECT_EQ(scenes->overlay_name(), "scene_settings");
  h->advance(400);
  for (const char* n : {"sound", "music", "notifications", "video_ads", "slider_sound", "slider_music", "language_frame"})
    EXPECT_EQ(named(n).size(), 1u) << n;
  ASSERT_TRUE(h->tap("video_ads"));
  h->advance(50);
  EXPECT_EQ(g->session["show_video"], false);
  home_lib_interface::show_settings(false);
  h->advance(400);
  // Read after the overlay has closed, so a preload sent at the switch and another at the close
  // would show up as two.
  EXPECT_EQ(preloads, 1);
  // Off and on again before closing: nothing changed, nothing to preload.
  home_lib_interface::show_settings(true);
  h->advance(500);
  // The switch starts this round off, as the first round left it; two taps bring it back to the
  // value it had on opening.
  ASSERT_TRUE(h->tap("video_ads"));
  h->advance(50);
  ASSERT_TRUE(h->tap("video_ads"));
  h->advance(50);
  h->tap(6, 6);
  h->advance(400);
  EXPECT_TRUE(scenes->overlay_name().empty());
  EXPECT_EQ(preloads, 1);
}

// The reminders already scheduled are replaced after the player picks another language in the
// settings: the same series, with the texts of the new language.
TEST_F(Overlays, ALanguagePickedInTheSettingsSchedulesTheRemindersInIt) {
  g->zerilo_settings.update({{"targetPlatform", "play"}, {"push_notifications", true}, {"vantorEnterprise", true}, {"push_notifications_duplicates", false}});
  g->zerilo_settings["notifications"] = Json::array({{{"alert", "one"}}, {{"alert", "two"}}});
  g->session["notifications"] = true;
  // Registers the series in the starting language first, so that the language change has something
  // to replace.
  ASSERT_TRUE(lib_notification::register_notifications());
  auto* plugin = lib_notification::plugin();
  ASSERT_NE(plugin, nullptr);
  auto table = languages::load_table("language_deu");
  ASSERT_TRUE(table);
  const Json& german = (*table)["notifications"];
  // The last check reads the first two German entries, one for each of the two reminders set
  // above.
  ASSERT_GE(german.size(), 2u);
  auto texts = [&] {
    std::set<std::string> out;
    for (const Json& n : plugin->scheduled()) out.insert(n.value("text", ""));
    return out;
  };
  // Makes sure the German text is not scheduled yet; otherwise the last check could pass without
  // the language change doing anything.
  ASSERT_EQ(texts().count(german[0].value("text", "")), 0u);
  home_lib_interface::show_settings(true);
  h->advance(500);
  ASSERT_TRUE(h->tap("language_frame"));
  h->advance(500);
  ASSERT_TRUE(h->tap("language_de"));
  h->advance(500);
  // Equality of the whole sets also proves that no reminder in the former language is left over.
  EXPECT_EQ(texts(), (std::set<std::string>{german[0].value("text", ""), german[1].value("text", "")}));
}

}  // namespace
}  // namespace game
