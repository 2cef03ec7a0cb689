/*
 * Table-driven checks of the character functions on text whose characters take from one to four
 * bytes, from plain ASCII to an emoji, with a last test for broken bytes. The tests share no state
 * and can run in any order.
 */
#include "engine/util/utf8.hpp"

#include <gtest/gtest.h>

namespace u = engine::util::utf8;

TEST(Utf8, LengthCountsCharactersNotBytes) {
  struct Case {
    const char* text;
    std::size_t chars;
  } cases[] = {{"", 0}, {"abc", 3}, {"häagen", 6}, {"Ærø", 3}, {"日本語", 3}, {"🐶ok", 3}, {"Привет", 6}};
  for (const auto& c : cases) EXPECT_EQ(u::length(c.text), c.chars) << c.text;
}

TEST(Utf8, SubTakesCharacterPositionsFromOneAndFromTheEnd) {
  struct Case {
    long long i, j;
    const char* want;
  } cases[] = {
      {1, 3, "Grü"}, {3, 3, "ü"}, {-3, -1, "ßen"}, {4, -1, "ßen"}, {2, 1, ""},
      {0, 2, "Gr"},  {5, 99, "en"}, {-99, 1, "G"}, {7, 9, ""},
  };
  // The text has six characters, so -3 means position 4 and -3..-1 gives "ßen". Positions past
  // either end are cut to the text: 5..99 gives "en" and -99..1 gives "G", while 2..1 and 7..9
  // leave nothing.
  for (const auto& c : cases) EXPECT_EQ(u::sub("Grüßen", c.i, c.j), c.want) << c.i << ".." << c.j;
  EXPECT_EQ(u::sub("Grüßen", 3), "üßen");  // to the end by default
}

TEST(Utf8, CaseMappingCoversTheGamesScripts) {
  struct Case {
    const char* lower;
    const char* upper;
  } cases[] = {
      {"hello", "HELLO"},          {"àéîõüçñ", "ÀÉÎÕÜÇÑ"},   {"łódź", "ŁÓDŹ"},
      {"şğ", "ŞĞ"},                {"ţară", "ŢARĂ"},          {"привет", "ПРИВЕТ"},
      {"ёж", "ЁЖ"},                {"αβγ", "ΑΒΓ"},            {"tiếng việt", "TIẾNG VIỆT"},
      {"123 ?!", "123 ?!"},        {"日本", "日本"},
  };
  // Rows are checked in both directions, so a row may only hold letters that map back to
  // themselves; one-way cases belong below the loop.
  for (const auto& c : cases) {
    EXPECT_EQ(u::upper(c.lower), c.upper) << c.lower;
    EXPECT_EQ(u::lower(c.upper), c.lower) << c.upper;
  }
  EXPECT_EQ(u::upper("straße"), "STRAßE");  // no one-to-one capital: kept
  EXPECT_EQ(u::upper("ÿ"), "Ÿ");
  EXPECT_EQ(u::lower("Ÿ"), "ÿ");
}

TEST(Utf8, CharactersAndDropLastKeepWholeCharacters) {
  EXPECT_EQ(u::characters("aé🐶"), (std::vector<std::string>{"a", "é", "🐶"}));
  EXPECT_TRUE(u::characters("").empty());
  EXPECT_EQ(u::drop_last("né🐶"), "né");
  EXPECT_EQ(u::drop_last("é"), "");
  EXPECT_EQ(u::drop_last(""), "");
}

TEST(Utf8, InvalidBytesReadAsReplacementCharacters) {
  // 0xC3 opens a two-byte sequence, but "b" cannot continue it, so only that byte is replaced and
  // "b" survives: a, U+FFFD, b, U+FFFD make four characters.
  const std::string bad = std::string("a") + char(0xC3) + "b" + char(0xFF);  // cut sequence, stray byte
  EXPECT_FALSE(u::is_valid(bad));
  EXPECT_EQ(u::length(bad), 4u);
  // The literal is split because a hex escape would take the following "b" as another digit.
  EXPECT_EQ(u::sanitize(bad), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_TRUE(u::is_valid(u::upper(bad)));
  EXPECT_EQ(u::sub(bad, 3, 3), "b");
}
