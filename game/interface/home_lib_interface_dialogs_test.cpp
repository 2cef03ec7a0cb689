// The dialog frame's touch routing, bounce-in and placing, and the double-coins button.
#include "game/interface/home_lib_interface_dialogs.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/display/shapes.hpp"
#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/core/languages.hpp"
#include "game/services/lib_gamenetworks.hpp"

namespace game::home_lib_interface {
namespace {

using testing::DialogsTest;

// Dialogs and buttons are built by hand here and driven by touches at exact times, to see who gets
// a touch and when it counts. In the dialog tests make() builds a started dialog, show() puts it
// up, and the clock is moved past the bounce-in before its parts respond. The double-coins tests
// hang a group on the HUD instead and build the button around amount texts that also carry the
// paid number. Two tests in between check the text helpers without any dialog.
class Frame : public DialogsTest {
 protected:
  // A plain dialog with a title, a close button and a declined answer that counts.
  DialogPtr make(double height = 180) {
    // All parts and the declined answer are in place before start() is called. The answer captures
    // the fixture, so it may only run while the test's fixture is alive.
    DialogBody::Options o;
    o.height = height;
    auto d = std::make_shared<DialogBody>("test_dialog", o);
    d->add_title("intf_challenge");
    d->add_line(d->top() + 45);
    d->add_exit_button();
    d->declined = [this] { ++declined; };
    d->start();
    return d;
  }
  int declined = 0;
};

TEST_F(Frame, TouchesWaitForTheBounceInThenTheDimAnswersAtOnceAndTheBoxSwallows) {
  // Something in the room that would hear a tap that came through.
  auto under = std::make_shared<engine::display::Rect>(480, 320);
  // With its anchor in the corner the rectangle of 480 by 320 covers the whole screen, so any
  // touch that gets through must hit it.
  under->anchor_x = under->anchor_y = 0;
  int reached = 0;
  // The comma counts the touch and then returns true, which reports it as handled.
  under->add_touch_listener([&](const engine::TouchEvent&) { return ++reached, true; });
  // Index 0 puts it behind everything else in the room.
  scenes->root()->insert(0, under);
  show(make());
  h->tap(10, 10);
  ASSERT_TRUE(tap_part("exit_button"));
  // Long enough for the close button's bounce to end, so an early tap that had been accepted would
  // have closed the dialog by now.
  h->advance(300);
  EXPECT_EQ(open_name(), "test_dialog") << "a tap in the bounce-in closes nothing";
  EXPECT_EQ(declined, 0);
  h->tap(240, 200);  // the box between its parts
  EXPECT_EQ(open_name(), "test_dialog");
  h->tap(10, 10);
  EXPECT_EQ(open_name(), "");
  EXPECT_EQ(declined, 1);
  // Nothing came through at any stage: not in the bounce-in, not on the box, and not with the tap
  // on the dim that closed the dialog.
  EXPECT_EQ(reached, 0);
}

TEST_F(Frame, TheCloseButtonAnswersOnceAfterItsBounce) {
  show(make());
  settle();
  ASSERT_TRUE(tap_part("exit_button"));
  // The second tap comes while the first one's bounce still runs and must not add an answer.
  ASSERT_TRUE(tap_part("exit_button"));
  EXPECT_EQ(open_name(), "test_dialog") << "still bouncing";
  h->advance(300);
  EXPECT_EQ(open_name(), "");
  EXPECT_EQ(declined, 1);
}

// A dialog that opens under the player's finger: the touch that was down never presses its
// buttons, and nothing is pressed in its first 400 ms.
TEST_F(Frame, NoTapMeantForWhatWasUnderTheDialogPressesItsButtons) {
  // A dialog is opened once just to measure where its settled close button lies. The same point is
  // then used for a finger that is down before the next dialog opens.
  show(make());
  settle();
  const auto b = open()->items["exit_button"]->content_bounds();
  const double x = (b.x_min + b.x_max) / 2, y = (b.y_min + b.y_max) / 2;
  hud->destroy_popup();
  h->touch(1, engine::TouchPhase::began, x, y);
  h->frame();
  show(make());
  // By the time the finger lifts, both the bounce-in and the 400 ms are over, so only the early
  // start of the touch can be the reason that it is ignored.
  h->advance(600);
  h->touch(1, engine::TouchPhase::ended, x, y);
  h->frame();
  h->advance(300);
  EXPECT_EQ(open_name(), "test_dialog") << "the finger that was down";
  hud->destroy_popup();
  show(make());
  // 300 ms after opening, still inside the guard. The same tap is repeated once the guard has run
  // out and then closes the dialog.
  h->advance(kTapGuardMs - 100);
  h->tap(x, y);
  h->advance(300);
  EXPECT_EQ(open_name(), "test_dialog") << "a tap in the first 400 ms";
  h->tap(x, y);
  h->advance(300);
  EXPECT_EQ(open_name(), "");
  // Only the last tap counts; taking a dialog away with destroy_popup() does not call declined.
  EXPECT_EQ(declined, 1);
}

// Being replaced calls neither on_close nor declined. The back key calls on_close alone, so code
// that must hear of a refusal cannot rely on declined for that key.
TEST_F(Frame, ASecondDialogReplacesTheFirstSilentlyAndTheBackKeyCallsOnClose) {
  auto first = make();
  int closed = 0;
  first->on_close = [&] { ++closed; };
  show(first);
  auto second = make();
  second->on_close = [&] { ++closed; };
  show(second);
  EXPECT_EQ(declined, 0);
  EXPECT_EQ(closed, 0);
  // The test still holds the first dialog, so it can be asked after its replacement.
  EXPECT_TRUE(first->destroyed());
  EXPECT_TRUE(onBackButtonPressed());
  EXPECT_EQ(open_name(), "");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(declined, 0);
}

TEST_F(Frame, UnderABannerAHighBoxMovesDownAndItsDimStillCoversTheScreen) {
  g->zerilo_settings["showAds"] = true;
  ads->banner_shown = true;
  // A banner at the top pushes a high box down to 65; with no banner over the screen (none
  // loaded, or one in the window's band) the box stays centred.
  for (const bool at_top : {true, false}) {
    ads->banner_on_screen = at_top;
    // One height on each side of the limit. Centred on 160, a box of 180 has its top at 70,
    // already below 65, and stays. A box of 300 has its top at 10 and must move down by 55.
    for (double height : {180.0, 300.0}) {
      SCOPED_TRACE(std::to_string(at_top) + " " + std::to_string(height));
      auto d = make(height);
      show(d);
      h->advance(300);
      const double box_top = d->box->content_bounds().y_min;
      if (height == 180) {
        EXPECT_DOUBLE_EQ(d->y, 0) << "a low box stays";
      } else {
        EXPECT_NEAR(box_top, at_top ? 65 : 160 - height / 2, 0.5);
      }
      // The dim belongs to the dialog that was moved, so it has to make up for the shift to reach
      // the top edge of the screen.
      const auto dim = d->dim->content_bounds();
      EXPECT_LE(dim.y_min, 0);
      EXPECT_GE(dim.y_max, 320);
      if (auto& hud = main_interface()) hud->destroy_popup();
    }
  }
  ads->banner_on_screen = false;
}

// Values are passed as strings, even for %d, and %% comes out as a single percent sign. Without
// is_formated they are added at the end, and a key with no entry is shown as it is.
TEST_F(Frame, LanguageEntriesFormatTheirValuesOrAppendThemAndMayCarryASize) {
  g->curr_lang["t_formatted"] = {{"text", "Level %s of %d (100%%)"}, {"is_formated", true}, {"size", 20}};
  g->curr_lang["t_plain"] = {{"text", "Coins: "}};
  const auto a = dialog_text("t_formatted", {"3", "9"});
  EXPECT_EQ(a.text, "Level 3 of 9 (100%)");
  EXPECT_EQ(a.size, 20);
  EXPECT_EQ(dialog_text("t_plain", {"12"}).text, "Coins: 12");
  // An entry that names no size gives an empty one, which leaves the choice to the caller.
  EXPECT_FALSE(dialog_text("t_plain").size);
  EXPECT_EQ(dialog_text("t_missing").text, "t_missing");
  EXPECT_DOUBLE_EQ(dialog_style().size_amount, 18);
  EXPECT_EQ(dialog_style().color_text, (engine::display::Color{54 / 255.f, 143 / 255.f, 153 / 255.f, 1}));
}

// Accented letters take more than one byte in UTF-8, so a plain per-byte capital would leave them
// small. Most differ from their capital only in the second byte, but ÿ changes both, and ß has to
// stay as it is.
TEST_F(Frame, CapitalsKeepTheAccentsOfEveryLanguage) {
  for (const auto& [small, capital] : std::vector<std::pair<std::string, std::string>>{
           {"débloqué au niveau 6", "DÉBLOQUÉ AU NIVEAU 6"},
           {"desbloqueia no nível 6", "DESBLOQUEIA NO NÍVEL 6"},
           {"ab level 6 für dich", "AB LEVEL 6 FÜR DICH"},
           {"añade çà œuvre ÿ", "AÑADE ÇÀ ŒUVRE Ÿ"},
           {"straße", "STRAßE"},  // no single capital
       })
    EXPECT_EQ(upper_text(small), capital);
}

// ---- the double-coins button ----

class DoubleCoins : public DialogsTest {
 protected:
  // The paid amount is stored twice, as the text on the screen and as a number in props under the
  // given key.
  TextPtr amount(const char* key, double paid) {
    auto t = new_plain_text(utils::number_text(paid), 18, {}, group.get());
    t->props[key] = paid;
    return t;
  }
  // A null text means that the currency was not shown, and then it must not be doubled either.
  std::shared_ptr<DoubleCoinsButton> make(TextPtr coins, TextPtr diamonds) {
    DoubleCoinsParams p;
    p.group = group;
    p.x = 240;
    p.y = 200;
    p.coins_text = std::move(coins);
    p.diamonds_text = std::move(diamonds);
    p.ui_fix_callback = [this] { ++fixed; };
    return new_double_coins_button(p);
  }
  void SetUp() override {
    // The base class goes first, because the group is inserted into the HUD that it sets up.
    DialogsTest::SetUp();
    group = std::make_shared<engine::display::Group>();
    hud->insert(group);
  }
  engine::display::GroupPtr group;
  int fixed = 0;
};

// The words share the yellow half of the button (to 8.5 units right of its centre) with the
// coins (to 43 units left of it). In every language they stand between the two, inside the
// pill's height, on at most two lines at a size that reads.
TEST_F(DoubleCoins, TheWordsFitInTheYellowHalfBesideTheCoinsInEveryLanguage) {
  const Json& list = languages::list();
  ASSERT_FALSE(list.empty());
  for (const Json& e : list) {
    auto table = languages::load_table(e["file"]);
    ASSERT_TRUE(table) << e["file"];
    g->curr_lang = *table;
    auto b = make(amount("last_coins", 50), nullptr);
    const auto t = b->label->content_bounds();
    // The size as drawn: the scale is taken without its sign, so a mirrored label would count the
    // same.
    const double size = b->label->font_size * std::abs(b->label->x_scale);
    EXPECT_GE(size, 8) << e["file"];
    // Both sides are unscaled, so they compare directly. At a font size of 10, for instance, two
    // lines may be 29 high.
    EXPECT_LE(b->label->height(), 2 * 1.45 * b->label->font_size) << e["file"] << ": more than two lines";
    // For the button at 240, 200 these four limits are 197 to 248.5 across and 181 to 219 down.
    EXPECT_GE(t.x_min, b->x - 43) << e["file"] << ": under the coins";
    EXPECT_LE(t.x_max, b->x + 8.5) << e["file"] << ": in the green half";
    EXPECT_GE(t.y_min, b->y - 19) << e["file"] << ": above the pill";
    EXPECT_LE(t.y_max, b->y + 19) << e["file"] << ": below the pill";
    // Taken away so that the next language's button does not stand on top of it.
    b->remove_self();
  }
}

// Once the finger has gone down on the button, the release counts wherever it happens. After that
// one request the button is spent and its label turns dark grey.
TEST_F(DoubleCoins, OneReleaseEvenOffTheButtonAsksForOneVideo) {
  auto b = make(amount("last_coins", 50), nullptr);
  h->touch(0, engine::TouchPhase::began, 240, 200);
  h->frame();
  h->touch(0, engine::TouchPhase::moved, 20, 20);
  h->frame();
  h->touch(0, engine::TouchPhase::ended, 20, 20);
  h->frame();
  h->advance(300);
  EXPECT_EQ(ads->videos_shown, (std::vector<std::string>{"double_coins_minigame"}));
  h->tap(240, 200);
  h->advance(300);
  EXPECT_EQ(ads->videos_shown.size(), 1u) << "one shot";
  EXPECT_EQ(b->label->color, (engine::display::Color{46 / 255.f, 46 / 255.f, 46 / 255.f, 1}));
}

// The game's earnings have been paid before, so doubling credits the shown amount once more: with
// 40 shown the stat rises by 40 and the text reads 80. Only coins are reported to the game
// services.
TEST_F(DoubleCoins, DoublingCreditsOnlyWhatWasShownAndTellsGameServicesOfCoins) {
  struct Case {
    bool coins, diamonds, services, success;
  };
  for (const Case c : {Case{true, false, true, true}, Case{false, true, true, true}, Case{true, true, false, true},
                       Case{false, false, true, true}, Case{true, true, true, false}}) {
    // Made even when the services are switched off, so that its empty lists can prove that nothing
    // was reported.
    auto networks = std::make_shared<lib_gamenetworks::Facade>();
    g->gamenetworks = c.services ? networks : nullptr;
    // Read anew for each case, since the cases before it have already raised the totals.
    const double coins0 = lib_stats::stat("coins", true), diamonds0 = lib_stats::stat("diamonds", true);
    auto ct = c.coins ? amount("last_coins", 40) : nullptr;
    auto dt = c.diamonds ? amount("last_diamonds", 3) : nullptr;
    fixed = 0;
    auto b = make(ct, dt);
    b->double_game_coins(c.success);
    // The second call must change nothing, or the text would go on to 160 and the stat rise by
    // more than 40.
    b->double_game_coins(c.success);
    const bool pays = c.success && (c.coins || c.diamonds);
    const std::string label = std::to_string(c.coins) + std::to_string(c.diamonds) + std::to_string(c.services) + std::to_string(c.success);
    EXPECT_DOUBLE_EQ(lib_stats::stat("coins", true) - coins0, c.success && c.coins ? 40 : 0) << label;
    EXPECT_DOUBLE_EQ(lib_stats::stat("diamonds", true) - diamonds0, c.success && c.diamonds ? 3 : 0) << label;
    if (ct) { EXPECT_EQ(ct->text, c.success ? "80" : "40") << label; }
    if (dt) { EXPECT_EQ(dt->text, c.success ? "6" : "3") << label; }
    // The services hear of it only if something was paid, coins were part of it, and a facade is
    // set.
    const bool told = pays && c.coins && c.services;
    EXPECT_EQ(networks->achievements.size(), told ? 1u : 0u) << label;
    EXPECT_EQ(networks->events.size(), told ? 1u : 0u) << label;
    if (told) {
      EXPECT_EQ(networks->achievements[0], (std::pair<std::string, double>{"achievement_millionaire", 40}));
      EXPECT_EQ(networks->events[0], (std::pair<std::string, double>{"event_earn_coins", 40}));
    }
    EXPECT_EQ(fixed, pays ? 1 : 0) << label;
    EXPECT_EQ(lib_particles::particles().has_emitter("DoubleCoinsEmmiter"), pays) << label;
    b->destroy();
    b->remove_self();
    // The sparks are held under a fixed name, so destroy() has to end them before the next case
    // looks for that name.
    EXPECT_FALSE(lib_particles::particles().has_emitter("DoubleCoinsEmmiter"));
  }
  g->gamenetworks.reset();
}

TEST_F(DoubleCoins, ADisabledButtonLetsTouchesThrough) {
  auto under = std::make_shared<engine::display::Rect>(480, 320);
  under->anchor_x = under->anchor_y = 0;
  int reached = 0;
  under->add_touch_listener([&](const engine::TouchEvent&) { return ++reached, true; });
  // Behind the button in the same group, so it gets only what the button lets pass.
  group->insert(0, under);
  auto b = make(amount("last_coins", 10), nullptr);
  b->enable(false);
  h->tap(240, 200);
  h->advance(300);
  // One tap is two touches, the press and the release, and a disabled button must let both
  // through.
  EXPECT_EQ(reached, 2);
  EXPECT_TRUE(ads->videos_shown.empty());
}

}  // namespace
}  // namespace game::home_lib_interface
