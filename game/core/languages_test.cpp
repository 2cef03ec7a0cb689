/*
 * Checks how a language is chosen, how its table is loaded and how texts are looked up, then holds
 * the shipped tables to a common shape. Small inputs drive the matching, lookup and locale tests:
 * a list parsed in place, a hand-made curr_lang, a map that stands for the environment. The three
 * whole-table tests read the real list and tables, so a new language or key in the assets can fail
 * them without a code change. State passes through g_: set_language goes by
 * session["language_index"] and fills curr_lang, from which get_text reads.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "game/core/core_test_support.hpp"
#include "game/core/languages.hpp"
#include "game/core/utils.hpp"

namespace game {
namespace {

using testing::CoreTest;

class Languages : public CoreTest {};

TEST_F(Languages, DeviceMatchTable) {
  // Positions count from 1: "pt_BR" is 2 and is compared with the locale identifier, while "pt" is
  // 3 and is compared with the language. The two "de" entries, 4 and 5, show that the first match
  // wins.
  Json list = Json::parse(R"([
    {"code": "en"}, {"code": "pt_BR", "locale_identifier": true}, {"code": "pt"},
    {"code": "de"}, {"code": "de"}])");
  struct Case {
    const char* name;
    bool use_device;
    std::optional<int> default_language;
    const char* language;
    const char* identifier;
    int want;
  };
  for (const Case& c : {
           Case{"device language off", false, std::nullopt, "de", "de_DE", 1},
           Case{"off with a default", false, 3, "de", "de_DE", 3},
           Case{"capitals match small letters", true, std::nullopt, "DE", "DE_de", 4},
           Case{"the earlier of two equal codes", true, std::nullopt, "de", "", 4},
           Case{"locale identifier in any case", true, std::nullopt, "pt", "PT_br", 2},
           Case{"same language, other region", true, std::nullopt, "pt", "pt_PT", 3},
           Case{"no match gives the default", true, 3, "fi", "fi_FI", 3},
           Case{"no locale language gives the default", true, std::nullopt, "", "pt_BR", 1},
       }) {
    Json s = {{"use_device_language", c.use_device}};
    // With the key left out the default is position 1, as the first case expects.
    if (c.default_language) s["default_language"] = *c.default_language;
    DeviceInfo d;
    d.locale_language = c.language;
    d.locale_identifier = c.identifier;
    EXPECT_EQ(languages::match_device_language(list, s, d), c.want) << c.name;
  }
}

TEST_F(Languages, SetLanguageStoresTheIndexAndLoadsTheWholeTable) {
  languages::set_language(3);
  EXPECT_EQ(g_.session["language_index"], 3);
  EXPECT_EQ(g_.curr_lang, *languages::load_table("language_fra"));
  // Two shared_ptrs are equal only when they hold the same object, so a second read with equal
  // contents would fail here.
  EXPECT_EQ(languages::load_table("language_fra"), languages::load_table("language_fra"));  // loaded once
  EXPECT_FALSE(utils::fileExists("session.dat"));  // not saved
}

TEST_F(Languages, WithoutOrOutsideTheListTheFirstLanguageIsUsed) {
  languages::set_language();
  EXPECT_EQ(g_.curr_lang, languages::language_eng());
  languages::set_language(99);
  EXPECT_EQ(g_.curr_lang, languages::language_eng());
  EXPECT_EQ(lines_with("language_index 99 is not in the list"), 1);
  // -4 lies below the list, 1e300 fits no int and "2" is text, not a number; each must end at the
  // first language.
  for (Json bad : {Json(-4), Json(1e300), Json("2")}) {
    // Emptied in each round, or the English table left by the round before would pass the check.
    g_.curr_lang = Json::object();
    g_.session["language_index"] = bad;
    languages::set_language();
    EXPECT_EQ(g_.curr_lang, languages::language_eng()) << bad;
  }
}

TEST_F(Languages, AMissingKeyShowsItsNameAndIsLoggedOnce) {
  g_.session["language_index"] = 2;
  // The table is set by hand, so language_index 2 matters only for the number in the warning.
  g_.curr_lang = {{"intf_next", {{"text", "Weiter"}}}, {"game_names", {{{"text", "Golf"}}}}};
  EXPECT_EQ(languages::get_text("intf_next"), "Weiter");
  EXPECT_EQ(languages::get_text("intf_nope"), "intf_nope");
  EXPECT_EQ(languages::get_text("intf_nope"), "intf_nope");
  EXPECT_EQ(lines_with("WARNING: missing translation for language 2: intf_nope"), 1);
  // Number 1 reads element 0 of the list; 2 is past its end, so the key comes back with the
  // number.
  EXPECT_EQ(languages::get_text("game_names", 1), "Golf");
  EXPECT_EQ(languages::get_text("game_names", 2), "game_names[2]");
}

TEST_F(Languages, EveryShippedTableCarriesEveryKey) {
  const Json& list = languages::list();
  ASSERT_FALSE(list.empty());
  Json keys = Json::parse(*utils::read_file(g_.resource_dir / "languages" / "text_keys.json"));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& e = list[i];
    // The session keeps a position, so an entry's own index has to equal its place: element 0
    // carries 1.
    EXPECT_EQ(e["index"], i + 1);
    for (const char* field : {"file", "code", "name", "name_english", "icon"}) EXPECT_TRUE(e.contains(field)) << field;
    auto table = languages::load_table(e["file"]);
    ASSERT_TRUE(table) << e["file"];
    for (const auto& k : keys["texts"]) {
      ASSERT_TRUE(table->contains(k)) << e["file"] << ": " << k;
      EXPECT_TRUE((*table)[k.get<std::string>()]["text"].is_string()) << k;
    }
    // Members are checked for presence alone; no "text" is asked of them here.
    for (const auto& m : keys["members"]) EXPECT_TRUE(table->contains(m)) << e["file"] << ": " << m;
    EXPECT_EQ((*table)["reward_categories"].size(), 16u);
  }
}

// Each table holds every key and every list of the English one, lists of the same length, the
// same number of values in a formatted text, and its own words: a table that is mostly English
// text, or a text that is only its key, is a table nobody wrote.
TEST_F(Languages, EveryTableIsWrittenWholeAfterTheEnglishOne) {
  const Json& list = languages::list();
  auto english = languages::load_table("language_eng");
  ASSERT_TRUE(english && english->is_object());
  // Counts %s and %d: "%s has %d" gives 2. Stopping one short of the end keeps s[i + 1] in range,
  // and an empty text gives 0.
  const auto values = [](const std::string& s) {
    int n = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
      if (s[i] == '%' && (s[i + 1] == 's' || s[i + 1] == 'd')) ++n;
    return n;
  };
  for (const Json& e : list) {
    const std::string file = e["file"];
    auto table = languages::load_table(file);
    ASSERT_TRUE(table && table->is_object()) << file;
    int texts = 0, as_english = 0;
    // A failed ASSERT in a lambda leaves only the lambda, so a malformed text is reported and the
    // walk goes on to the next one.
    const auto check = [&](const std::string& key, const Json& want, const Json& got) {
      ASSERT_TRUE(got.is_object() && got.contains("text") && got["text"].is_string()) << file << ": " << key;
      const std::string text = got["text"];
      EXPECT_FALSE(text.empty()) << file << ": " << key;
      EXPECT_NE(text, key) << file << ": " << key;
      if (utils::is_true(want, "is_formated")) {
        EXPECT_TRUE(utils::is_true(got, "is_formated")) << file << ": " << key;
        EXPECT_EQ(values(text), values(want["text"].get<std::string>())) << file << ": " << key;
      }
      ++texts;
      if (text == want["text"]) ++as_english;
    };
    for (const auto& [key, want] : english->items()) {
      ASSERT_TRUE(table->contains(key)) << file << " lacks " << key;
      const Json& got = (*table)[key];
      if (want.is_array()) {
        ASSERT_TRUE(got.is_array()) << file << ": " << key;
        // The loop below indexes both lists with one counter, so unequal lengths must end the test
        // first.
        ASSERT_EQ(got.size(), want.size()) << file << ": " << key;
        for (std::size_t i = 0; i < want.size(); ++i) check(key, want[i], got[i]);
      } else if (want.is_object()) {
        check(key, want, got);
      } else {
        // A value that is neither a list nor an object is not translated and must equal the
        // English one.
        EXPECT_EQ(got, want) << file << ": " << key;
      }
    }
    if (file != "language_eng") {
      // Fewer than one text in ten may equal the English: of 500 texts, 49 pass and 50 fail. The
      // English table is left out because all its texts would match.
      EXPECT_LT(as_english * 10, texts) << file << ": " << as_english << " of " << texts << " texts are English";
    }
  }
}

// Each language speaks to the one player in one form: French, Spanish, Italian, German and
// European Portuguese say "tu"/"du", Brazilian Portuguese "você". The words below belong to
// the other forms (the formal one, or the plural of the player and the pet together).
TEST_F(Languages, EachTableAddressesThePlayerInOneForm) {
  const std::map<std::string, std::string> other_form = {
      {"language_fra", "vous|Vous|votre|Votre|vos|Vos|[a-z]+ez-vous"},
      {"language_deu", "habt|euch|eure|euer|Ihnen|Ihr|Ihre|Ihren|Ihrem"},
      {"language_spa", "usted|ustedes|vosotros|vuestr[oa]s?|divertiros"},
      {"language_ita", "voi|vostr[oaie]|Lei|Suo|divertirvi"},
      {"language_por", "você|vocês|[Gg]ostaria|[a-z]+em-se"},
      {"language_ptb", "tu|teu|tua|teus|tuas|contigo"},
  };
  int tables = 0;
  for (const Json& e : languages::list()) {
    auto it = other_form.find(e["file"].get<std::string>());
    if (it == other_form.end()) continue;
    ++tables;
    // The word must stand between non-letters or the ends of the text, so "tu" is not found in
    // "tudo". Group 2 is the word itself, which the message prints through m[2].
    const std::regex word("(^|[^A-Za-z])(" + it->second + ")($|[^A-Za-z])");
    auto table = languages::load_table(it->first);
    ASSERT_TRUE(table) << it->first;
    // A std::function has a name by which the lambda can call itself. `at` grows into a path such
    // as .game_names[0].text, with list places counted from 0.
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& j, const std::string& at) {
      if (j.is_string()) {
        std::smatch m;
        const std::string s = j.get<std::string>();
        EXPECT_FALSE(std::regex_search(s, m, word)) << it->first << ": " << at << " says \"" << m[2] << "\" in \"" << s << "\"";
      } else if (j.is_object()) {
        for (const auto& [k, v] : j.items()) walk(v, at + "." + k);
      } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) walk(j[i], at + "[" + std::to_string(i) + "]");
      }
    };
    walk(*table, "");
  }
  // Languages without an entry in the map are skipped above, so the count proves that all six were
  // really met in the list.
  EXPECT_EQ(tables, 6);
}

TEST_F(Languages, DesktopLocale) {
  std::map<std::string, std::string> env = {{"LANG", "pt_BR.UTF-8"}};
  auto get = [&](const std::string& n) -> std::optional<std::string> {
    auto it = env.find(n);
    return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  DeviceInfo d;
  languages::fill_locale_from_environment(d, get);
  EXPECT_EQ(d.locale_language, "pt");
  EXPECT_EQ(d.locale_identifier, "pt_BR");
  EXPECT_EQ(d.locale_country, "BR");
  // LC_ALL goes before LANG, and "C" names no language. The same d is filled again, so the "pt" of
  // the first call must be cleared.
  env["LC_ALL"] = "C";
  languages::fill_locale_from_environment(d, get);
  EXPECT_EQ(d.locale_language, "");
}

}  // namespace
}  // namespace game
