/*
 * Checks the helpers of `utils` against known results, with OpenSSL's encoder as the second
 * opinion for base64. All tests but the last run on a fixture that gives them `g_`, `rt_` and
 * `lines_`: a test writes a setting, an inset or a window size there, calls the helper, and looks
 * at what it returns or has changed. What is set stays for the rest of the test, so the order of
 * the checks within one matters. The random helpers are judged over many draws, with bounds wide
 * enough that chance does not fail them.
 */
#include <openssl/evp.h>

#include <utf8.h>

#include <map>

#include "engine/display/node.hpp"
#include "engine/display/text.hpp"
#include "game/core/languages.hpp"
#include "game/core/core_test_support.hpp"
#include "game/core/utils.hpp"

namespace game {
namespace {

using testing::CoreTest;

class UtilsHelpers : public CoreTest {};

std::string standard_base64(const std::string& bytes) {
  // Four characters for each three bytes begun, and one for the NUL that EVP_EncodeBlock writes at
  // the end: 385 bytes take 4 * 129 + 1 = 517. The returned count leaves the NUL out, so the
  // resize drops it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST_F(UtilsHelpers, Base64) {
  EXPECT_EQ(utils::base64_encode("abc"), "YWJj");
  EXPECT_EQ(utils::base64_decode("YWJj"), "abc");
  std::string bytes;
  // 37 is odd, so the first 256 steps give each byte value once, NUL and those above 127 included.
  // 385 is 3 * 128 + 1, so the text also ends in padding.
  for (int i = 0; i < 385; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
  std::string text = utils::base64_encode(bytes);
  EXPECT_EQ(text, standard_base64(bytes));
  EXPECT_EQ(utils::base64_decode(text), bytes);
  // Lengths 0, 1, 2 and 4 cover the empty text and both kinds of padding. The empty text must
  // decode to an empty result, which is not the same as a refusal.
  for (const char* s : {"", "a", "ab", "abcd"}) {
    EXPECT_EQ(utils::base64_encode(s), standard_base64(s)) << s;
    EXPECT_EQ(utils::base64_decode(standard_base64(s)), s) << s;
  }
  // Text that is not base64 is refused, never decoded into a part of the bytes.
  for (const char* bad : {"YWJ", "Y!Jj", "YW=j", "=WJj", "YWJj=", "not base64 at all"})
    EXPECT_FALSE(utils::base64_decode(bad)) << bad;
  // A line break between groups is skipped, unlike the other foreign characters above.
  EXPECT_EQ(utils::base64_decode("YWJj\nYWJj"), "abcabc");
}

TEST_F(UtilsHelpers, FormatTime) {
  // 3725 = 1 * 3600 + 2 * 60 + 5. Minutes and seconds take two digits, the hours as many as they
  // need.
  EXPECT_EQ(utils::formatTime(3725), "1:02:05");
  EXPECT_EQ(utils::formatTime(59), "0:00:59");
  EXPECT_EQ(utils::formatTime(36000), "10:00:00");
}

TEST_F(UtilsHelpers, DifferentRandomNeverGivesTheExcludedValue) {
  std::map<long long, int> seen;
  for (int i = 0; i < 2000; ++i) {
    // With two arguments the draw is from 1 up to the first, without the second: only 2 is left
    // here, and 1 or 3 in the next call.
    EXPECT_EQ(utils::different_random(2, 1), 2);
    ++seen[utils::different_random(3, 2)];
  }
  EXPECT_EQ(seen.count(2), 0u);
  // About 1000 of the 2000 draws are expected for each value, with a standard deviation near 22,
  // so 850 is more than six deviations away.
  EXPECT_GT(seen[1], 850);
  EXPECT_GT(seen[3], 850);
  for (int i = 0; i < 200; ++i) {
    // The form with three arguments takes the lowest, the highest and the excluded value, both
    // ends included.
    long long v = utils::different_random(5, 8, 6);
    EXPECT_TRUE(v == 5 || v == 7 || v == 8);
  }
}

TEST_F(UtilsHelpers, RandomSignGivesBothSigns) {
  int plus = 0;
  for (int i = 0; i < 1000; ++i) {
    int s = utils::random_sign();
    // An assertion, so that one wrong value ends the test instead of failing up to 1000 times.
    ASSERT_TRUE(s == 1 || s == -1);
    plus += s == 1;
  }
  EXPECT_GT(plus, 400);
  EXPECT_LT(plus, 600);
}

TEST_F(UtilsHelpers, TimezoneIsAWholeQuarterHourWithinADay) {
  long long tz = utils::get_timezone();
  // Zones off the whole hour still pass: 5:45 is 20700 seconds, 23 * 900.
  EXPECT_EQ(tz % 900, 0);
  EXPECT_LE(std::llabs(tz), 14 * 3600);
}

TEST_F(UtilsHelpers, LoadingTextAndIndicator) {
  g_.stage = std::make_shared<engine::display::Group>();
  auto table = languages::load_table("language_fra");
  ASSERT_TRUE(table);
  g_.curr_lang = *table;
  utils::show_loading(true);
  // The second call must not add a second text: the stage still has one child, and a single
  // `show_loading(false)` clears it.
  utils::show_loading(true);
  ASSERT_TRUE(g_.utils.loading_img);
  EXPECT_EQ(g_.stage->num_children(), 1u);
  auto* text = dynamic_cast<engine::display::Text*>(g_.utils.loading_img.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Chargement...");  // in the player's language
  EXPECT_EQ(text->font, "FredokaOne-Regular");
  EXPECT_EQ(text->font_size, 22);
  EXPECT_EQ(text->x, 240);
  EXPECT_EQ(text->y, 160);
  utils::show_loading(false);
  EXPECT_FALSE(g_.utils.loading_img);
  EXPECT_EQ(g_.stage->num_children(), 0u);
  utils::loading_screen(true);
  EXPECT_TRUE(g_.utils.activity_indicator);
}

TEST_F(UtilsHelpers, ShuffleKeepsTheElements) {
  Json list = {1, 2, 3, 4, 5, 6};
  Json& same = utils::shuffle_array(list);
  // The list is shuffled in place and returned by reference. The new order is not checked, as a
  // shuffle may well give the old one.
  EXPECT_EQ(&same, &list);
  std::vector<int> sorted = list.get<std::vector<int>>();
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(UtilsHelpers, SmallConversions) {
  EXPECT_TRUE(utils::in_array(3, Json{1, 2, 3}));
  // Types must match: the text "3" is not the number 3.
  EXPECT_FALSE(utils::in_array("3", Json{1, 2, 3}));
  EXPECT_FALSE(utils::in_array(nullptr, Json{1}));
  EXPECT_EQ(utils::get_direction(-0.5), -1);
  // Zero counts as positive, so a direction is never 0.
  EXPECT_EQ(utils::get_direction(0), 1);
  EXPECT_EQ(utils::rgb2kel(Json{255, 0, 0}), (std::array<double, 4>{1, 0, 0, 1}));
  EXPECT_EQ(utils::rgb2kel(Json{51, 102, 204, 0})[2], 0.8);
  EXPECT_EQ(utils::get_sfx_suffix(), ".ogg");
  g_.zerilo_settings["targetPlatform"] = "itunes";
  EXPECT_EQ(utils::get_sfx_suffix(), ".caf");
}

TEST_F(UtilsHelpers, SafeArea) {
  g_.device.inset_left = 44;
  g_.device.inset_bottom = 21;
  EXPECT_EQ(utils::get_safe_offset(), 44);
  EXPECT_EQ(utils::get_safe_offset("portrait"), 21);
  // The left inset is taken off both sides: 480 - 2 * 44.
  EXPECT_EQ(utils::get_safe_width(), 480 - 88);
  // A negative inset counts as none.
  g_.device.inset_left = -3;
  EXPECT_EQ(utils::get_left_safe_offset(), 0);
}

TEST_F(UtilsHelpers, CalcYFollowsTheAdsSwitch) {
  rt_->screen().window_width = 480;
  rt_->screen().window_height = 440;  // origin y -60
  // Places are counted from the window's top: -60 + 10. With ads on, 50 is added unless
  // `ads_offset` gives another height, so 30 makes it -60 + 10 + 30 = -20.
  EXPECT_EQ(utils::calcY(10), -50);
  g_.zerilo_settings["showAds"] = true;
  EXPECT_EQ(utils::calcY(10), 0);
  g_.zerilo_settings["ads_offset"] = 30;
  EXPECT_EQ(utils::calcY(10), -20);
  // 10 below the content's lower edge, plus the 60 that the window shows beneath it; the ads'
  // height is not in it.
  EXPECT_EQ(utils::calcYBottom(10), 70);
}

TEST_F(UtilsHelpers, SuffixThreshold) {
  struct Case {
    int w, h;
    const char* suffix;
    double size;
  };
  // The larger images start at 840 by 560, 1.75 times 480 by 320; one pixel less across keeps the
  // plain ones. Their size of 0.5 brings them back to the same size on screen.
  for (const Case& c : {Case{480, 320, "", 1}, Case{839, 560, "", 1}, Case{840, 560, "-hd", 0.5},
                        Case{960, 640, "-hd", 0.5}}) {
    rt_->screen().window_width = c.w;
    rt_->screen().window_height = c.h;
    auto s = utils::getSuffix();
    EXPECT_EQ(s.suffix, c.suffix) << c.w;
    EXPECT_EQ(s.size_multiply, c.size) << c.w;
  }
}

TEST_F(UtilsHelpers, SetMaxWidth) {
  engine::display::Rect r(300, 50);
  utils::set_max_width(r, 400);
  EXPECT_EQ(r.x_scale, 1);
  utils::set_max_width(r, 200);
  // Both axes take the factor 200 / 300, so the shape is kept; a width already under the limit is
  // left alone.
  EXPECT_DOUBLE_EQ(r.x_scale, 2.0 / 3);
  EXPECT_DOUBLE_EQ(r.y_scale, 2.0 / 3);
}

TEST_F(UtilsHelpers, TrimNewTextCutsWholeCharactersAndKeepsTheEdge) {
  // Ten units for each character, not each byte. `utf8::distance` throws on a broken sequence, so
  // a cut inside "ü" or "ß" would not go unnoticed.
  auto measure = [](const std::string& t) { return 10.0 * static_cast<double>(utf8::distance(t.begin(), t.end())); };
  engine::display::Node label;
  label.x = 100;  // "Grüße!" is 60 wide: edges 70 and 130
  // Four characters fill the width of 40, and the suffix comes on top of it. The left edge stays
  // at 70, so the centre moves to 70 + 40 / 2 = 90; aligned right, the edge at 130 stays and the
  // centre is 110.
  EXPECT_EQ(utils::trim_new_text(label, "Grüße!", measure, {{"width", 40}, {"suffix", ".."}}), "Grüß..");
  EXPECT_EQ(label.x, 90);
  label.x = 100;
  EXPECT_EQ(utils::trim_new_text(label, "Grüße!", measure, {{"width", 40}, {"align", "right"}}), "Grüß");
  EXPECT_EQ(label.x, 110);
  label.x = 100;
  EXPECT_EQ(utils::trim_new_text(label, "Hi", measure, {{"width", 40}, {"suffix", ".."}}), "Hi");
  EXPECT_EQ(label.x, 100);
}

TEST_F(UtilsHelpers, ThumbMaskFollowsTheImageVariant) {
  engine::display::Rect r(10, 10);
  EXPECT_FALSE(utils::set_thumb_mask(nullptr, "m"));
  EXPECT_FALSE(utils::set_thumb_mask(&r, ""));
  EXPECT_FALSE(r.mask);
  // `scale` sets both axes, and `scale_y` then overrides the one down. `original_scale` stays 1,
  // as it holds the scale of the image variant and not the one asked for.
  EXPECT_TRUE(utils::set_thumb_mask(&r, "thumb", {{"scale", 2}, {"scale_y", 3}, {"offset_x", 4}}));
  ASSERT_TRUE(r.mask);
  EXPECT_EQ(r.mask->file, "thumb.png");
  EXPECT_EQ(std::vector<double>({r.mask->x_scale, r.mask->y_scale, r.mask->x, r.mask->y}), std::vector<double>({2, 3, 4, 0}));
  EXPECT_EQ(r.props["original_scale"], 1);
  // A new mask replaces the old one whole: nothing of its placement is kept.
  r.mask->rotation = 30;
  g_.suffix = "-hd";
  utils::set_thumb_mask(&r, "thumb");
  EXPECT_EQ(r.mask->file, "thumb-hd.png");
  EXPECT_EQ(r.mask->x_scale, 0.5);
  EXPECT_EQ(r.mask->x, 0);
  EXPECT_EQ(r.mask->rotation, 0);
  EXPECT_EQ(r.props["original_scale"], 0.5);
}

TEST_F(UtilsHelpers, PrintROnlyInDebugAndNeverShowsSecrets) {
  Json table = {{"appName", "Tolvy"}, {"singular_secret", "s3cr3t-value"}, {"list", {1, {{"deep", true}}}}};
  utils::print_r(table, "SETTINGS");
  // Nothing is printed until the `debug` setting is on.
  EXPECT_TRUE(lines_.empty());
  g_.zerilo_settings["debug"] = true;
  utils::print_r(table, "SETTINGS");
  EXPECT_EQ(lines_with("s3cr3t"), 0);
  EXPECT_EQ(lines_with("SETTINGS    [singular_secret] => (hidden)"), 1);
  EXPECT_EQ(lines_with("SETTINGS    [appName] => Tolvy"), 1);
  // Four spaces for each level: `deep` lies in a table within a list within the table, so it
  // stands 12 in.
  EXPECT_EQ(lines_with("SETTINGS            [deep] => true"), 1);
  lines_.clear();
  utils::print_r(table, "", 1);  // only the first level is opened
  EXPECT_EQ(lines_with("[deep]"), 0);
}

// Needs no fixture, as it reads only the table it is given. The fallback of -1 occurs nowhere in
// the data, so it can't be mistaken for an entry.
TEST(UtilsFields, AnArrayEntryIsReadOnlyWhereItIsANumber) {
  const Json t = Json::parse(R"({"xs": [1.5, "two", 3], "n": 4})");
  struct Case {
    Json table;
    const char* key;
    std::size_t i;
    double want;
  } cases[] = {
      {t, "xs", 0, 1.5}, {t, "xs", 2, 3}, {t, "xs", 1, -1},       // a text is not a number
      {t, "xs", 3, -1},  {t, "n", 0, -1}, {t, "missing", 0, -1},  // past the end, not an array, absent
      {Json::array({1, 2}), "xs", 0, -1},                         // not a table
  };
  for (const Case& c : cases) EXPECT_EQ(utils::number_at(c.table, c.key, c.i, -1), c.want) << c.key << " " << c.i;
}

}  // namespace
}  // namespace game
