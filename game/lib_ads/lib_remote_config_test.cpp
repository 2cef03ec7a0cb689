// The remote configuration client: its address, the answer rules and the mapping table.
#include "game/lib_ads/lib_remote_config.hpp"

#include <gtest/gtest.h>

#include "engine/native/http.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_remote_config {
namespace {

// Each test reads `events`, the recorded posts of `remote_config_event`, to see what the client
// announced. The list grows through the whole test, so a test clears it before a step whose events
// it counts.
class RemoteConfig : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    events = record("remote_config_event");
  }
  // Builds an answer that did arrive; `is_error` keeps its default. A failed connection is put
  // together by hand in the test that needs one.
  engine::native::HttpEvent answer(int status, std::string body) {
    engine::native::HttpEvent e;
    e.status = status;
    e.body = std::move(body);
    return e;
  }
  std::shared_ptr<std::vector<Json>> events;
};

TEST_F(RemoteConfig, TheAddressCarriesItsKeysInOrderEncoded) {
  // The app id holds a blank and a plus on purpose: they must come out as %20 and %2B, since a
  // bare plus in a query is often read as a blank. The number 1.82 must keep its short form.
  g->zerilo_settings.update({{"remote_config_host", "config.example"}, {"more_games_app_id", "a b+c"},
                             {"targetPlatform", "play"}, {"app_version", 1.82}});
  auto c = new_config();
  EXPECT_EQ(*c->get_url(), "https://config.example/c/zerilo_rc.php?a=a%20b%2Bc&s=play&v=1.82&vs=&b=&as=0");
  struct Case {
    Json coppa;
    const char* as;
  } cases[] = {{nullptr, "as=0"}, {true, "as=0"}, {false, "as=1"}};
  // Only an explicit false gives as=1; an unset `coppa` and a true one both give as=0.
  for (const auto& k : cases) {
    // A null row stands for the key being absent, so it is erased and not stored as null.
    if (k.coppa.is_null()) g->session.erase("coppa");
    else g->session["coppa"] = k.coppa;
    EXPECT_NE(c->get_url()->find(k.as), std::string::npos) << k.coppa;
  }
  // Without an app id the key is sent empty; without a host there is nothing to ask.
  g->zerilo_settings.erase("more_games_app_id");
  // A new config is asked, because `c` was made while the app id setting was still there and a
  // config has an `app_id` of its own.
  EXPECT_NE(new_config()->get_url()->find("?a=&s="), std::string::npos);
  g->zerilo_settings.erase("remote_config_host");
  EXPECT_FALSE(new_config()->get_url());
  new_config()->get_config();
  h->advance(50);
  EXPECT_TRUE(events->empty());
}

TEST_F(RemoteConfig, TheLocalModeNeedsADeveloperBuildAndTheDebugSetting) {
  g->zerilo_settings["remote_config_local_host"] = "192.168.1.5:8080";
  auto c = new_config();
  g->zerilo_settings["debug"] = false;
  // With `debug` off the call is refused and the mode stays "remote"; no error is raised.
  c->set_mode("local");
  EXPECT_EQ(c->mode, "remote");
  g->zerilo_settings["debug"] = true;
  c->set_mode("local");
  // The macro is used as a value here, so it has to be defined as 0 or 1 in every build that
  // compiles this test.
  EXPECT_EQ(c->mode, TOLVY_DEVTOOLS ? "local" : "remote");
  if (TOLVY_DEVTOOLS) {
    // `rfind` with position 0 tests for a prefix. The local address uses plain http and keeps the
    // port of the setting.
    EXPECT_EQ(c->get_url()->rfind("http://192.168.1.5:8080/c/zerilo_rc.php?", 0), 0u);
  }
  // Writing the field directly goes round the checks of `set_mode`, so `get_url` itself must give
  // no address for a mode it does not know.
  c->mode = "elsewhere";
  EXPECT_FALSE(c->get_url());
}

TEST_F(RemoteConfig, AnswersThatAreNotASuccessLeaveTheSettings) {
  // Starts as true so that a wrongly applied "rd": 0 would show as false at the end.
  g->zerilo_settings["rateDialog"] = true;
  struct Case {
    int status;
    const char* body;
    const char* info;
  } cases[] = {
      {304, "", "unsuccessful config response"},
      {200, "{not json", "unsuccessful config response"},
      {200, R"({"rd": 0})", "unsuccessful config response"},
      {200, R"({"success": false, "rd": 0})", "unsuccessful config response"},
      {500, R"({"success": 1})", "bad response code: 500"},
  };
  // Each row fails for one reason: an empty body, broken JSON, no `success`, a false `success`, or
  // status 500 despite a good body. One event per answer is expected.
  for (const auto& k : cases) {
    events->clear();
    new_config()->on_answer(answer(k.status, k.body));
    ASSERT_EQ(events->size(), 1u) << k.body;
    EXPECT_EQ((*events)[0]["status"], "error");
    EXPECT_EQ((*events)[0]["info"], k.info);
  }
  engine::native::HttpEvent down;
  down.is_error = true;
  down.error = "Could not connect";
  events->clear();
  new_config()->on_answer(down);
  EXPECT_EQ(events->at(0)["info"], "Could not connect");
  EXPECT_EQ(g->zerilo_settings["rateDialog"], true);
  // An accepted document writes 99 here even when it lacks the key, so its absence shows that no
  // answer reached the settings.
  EXPECT_FALSE(g->zerilo_settings.contains("exit_shop_max_per_hour"));
  // success 0 is a success, and a 304 with a body is read like a 200.
  events->clear();
  // The number 0 counts as success although false does not. The text "0" for `rd` then turns the
  // setting off.
  new_config()->on_answer(answer(304, R"({"success": 0, "rd": "0", "xmas": "1"})"));
  ASSERT_EQ(events->size(), 1u);
  EXPECT_EQ((*events)[0]["status"], "refresh");
  // The event also carries the answer itself under `response`, with its texts unconverted.
  EXPECT_EQ((*events)[0]["response"]["xmas"], "1");
  EXPECT_EQ(g->zerilo_settings["rateDialog"], false);
}

// For a switch only 1 and "1" mean on; "true" and true turn it off, and a missing key leaves it
// alone. For a count, "12" becomes 12, while "abc" gives 0, or 3 when the matching
// `_default_value` setting is 3; the earlier value 4 is not kept.
TEST_F(RemoteConfig, TheMappingTable) {
  struct Case {
    Json document;
    Json before;  // settings set first
    const char* key;
    Json expected;  // null: unset
  } cases[] = {
      {{{"rd", 1}}, {}, "rateDialog", true},
      {{{"rd", "1"}}, {}, "rateDialog", true},
      {{{"rd", "true"}}, {{"rateDialog", true}}, "rateDialog", false},
      {{{"rd", true}}, {{"rateDialog", true}}, "rateDialog", false},
      {{{"rd", "0"}}, {{"rateDialog", true}}, "rateDialog", false},
      {Json::object(), {{"rateDialog", true}}, "rateDialog", true},
      {Json::object(), {}, "rateDialog", nullptr},
      {Json::object(), {}, "exit_shop_max_per_hour", 99},
      {Json::object(), {{"exit_shop_max_per_hour", 5}}, "exit_shop_max_per_hour", 5},
      {{{"es_ph", "12"}}, {}, "exit_shop_max_per_hour", 12},
      {{{"es_i", "abc"}}, {{"exit_shop_interstitial_cnt", 4}}, "exit_shop_interstitial_cnt", 0},
      {{{"es_i", "abc"}}, {{"exit_shop_interstitial_cnt_default_value", 3}}, "exit_shop_interstitial_cnt", 3},
      {{{"fod_ban", 30}}, {}, "fo_delay_banner", 30},
      {{{"xp", "1"}}, {}, "show_crosspromo_icon", true},
      {{{"mg", 0}}, {}, "more_zerilo_games", false},
  };
  for (const auto& k : cases) {
    // Replacing the whole table keeps one row's settings out of the next.
    g->zerilo_settings = {{"debug", true}};
    // A row written with {} holds null, which `update` would reject.
    if (k.before.is_object()) g->zerilo_settings.update(k.before);
    events->clear();
    new_config()->parse_config(k.document);
    ASSERT_EQ(events->size(), 1u);
    const Json& e = (*events)[0];
    EXPECT_EQ(e["name"], "remote_config_event");
    if (k.expected.is_null()) {
      EXPECT_FALSE(g->zerilo_settings.contains(k.key)) << k.document;
      EXPECT_FALSE(e.contains(k.key));
    } else {
      EXPECT_EQ(g->zerilo_settings[k.key], k.expected) << k.document << " " << k.key;
      EXPECT_EQ(e[k.key], k.expected) << k.document;
    }
  }
  // An excluded key is neither written nor announced; fields never replace name or status.
  g->zerilo_settings = {{"debug", true}};
  auto c = new_config();
  // Exclusion also holds when the answer names the key: the 7 sent for `es_ph` must not arrive.
  c->exclude_settings = {"exit_shop_max_per_hour"};
  events->clear();
  c->parse_config({{"es_ph", 7}, {"rd", "1"}});
  EXPECT_FALSE(g->zerilo_settings.contains("exit_shop_max_per_hour"));
  EXPECT_FALSE(events->at(0).contains("exit_shop_max_per_hour"));
  c->notify("refresh", {{"status", "x"}, {"name", "y"}, {"extra", 1}});
  EXPECT_EQ(events->at(1)["status"], "refresh");
  EXPECT_EQ(events->at(1)["name"], "remote_config_event");
  EXPECT_EQ(events->at(1)["extra"], 1);
  events->clear();
  // An array is valid JSON but not an object, so it is answered with an error event.
  c->parse_config(Json::array());
  EXPECT_EQ(events->at(0)["info"], "parse_config: bad config data");
}

}  // namespace
}  // namespace game::lib_remote_config
