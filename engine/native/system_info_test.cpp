/*
 * Checks locale parsing, the choice among the environment variables and the layering of overrides
 * over defaults. EnvVar objects change the process environment for a scope and then put it back,
 * so the results depend neither on the machine's own settings nor on the order of the tests.
 */
#include "engine/native/system_info.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace engine::native;

namespace {
// Sets or clears an environment variable for one scope.
class EnvVar {
 public:
  // The old value is copied, since setenv may invalidate the text getenv returned. The name is
  // kept as a bare pointer and has to outlive the object, as the literals here do.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    // A variable that was unset before is removed again rather than left empty.
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};
}  // namespace

TEST(SystemInfo, LocaleNames) {
  struct Case {
    const char* text;
    bool ok;
    const char *language, *country, *identifier;
  } cases[] = {
      {"pt_BR.UTF-8", true, "pt", "BR", "pt_BR"}, {"de_AT@euro", true, "de", "AT", "de_AT"},
      {"fr", true, "fr", "", "fr"},               {"zh-Hans", true, "zh", "Hans", "zh-Hans"},
      {"C", false, "", "", ""},                   {"POSIX", false, "", "", ""},
      {"C.UTF-8", false, "", "", ""},             {"", false, "", "", ""},
  };
  for (const auto& c : cases) {
    Locale l;
    ASSERT_EQ(parse_locale(c.text, l), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(l.language, c.language);
    EXPECT_EQ(l.country, c.country);
    EXPECT_EQ(l.identifier, c.identifier);
  }
}

TEST(SystemInfo, LocaleFromTheEnvironment) {
  // Cleared for the whole test: it ranks above LANG, so a value from the machine would decide the
  // blocks where LC_ALL is unset.
  EnvVar messages("LC_MESSAGES", nullptr);
  {
    EnvVar all("LC_ALL", "tr_TR.UTF-8");
    EnvVar lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(locale_from_environment().identifier, "tr_TR");  // LC_ALL wins
  }
  {
    EnvVar all("LC_ALL", nullptr);
    EnvVar lang("LANG", "es_MX.UTF-8");
    EXPECT_EQ(locale_from_environment().language, "es");
  }
  {
    EnvVar all("LC_ALL", "C");
    EnvVar lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(locale_from_environment().identifier, "en_US");  // "C" decides: English
  }
  {
    EnvVar all("LC_ALL", nullptr);
    EnvVar lang("LANG", nullptr);
    EXPECT_EQ(locale_from_environment().identifier, "en_US");
  }
}

TEST(SystemInfo, DefaultsAndOverrides) {
  // LC_ALL ranks first, so this variable alone fixes the environment's locale.
  EnvVar all("LC_ALL", "it_IT.UTF-8");
  SystemInfo d = make_system_info();
  EXPECT_TRUE(d.is_android());
  EXPECT_EQ(d.locale.language, "it");
  EXPECT_EQ(d.ui_language, "it");
  EXPECT_EQ(d.insets.top + d.insets.left + d.insets.bottom + d.insets.right, 0);
  EXPECT_FALSE(d.app_version.empty());

  SystemInfo s = make_system_info({{"platform", "ios"},
                                   {"model", "iPhone12,1"},
                                   {"locale", "pt_BR"},
                                   {"app_version", "3.2"},
                                   {"build", "2026.1"},
                                   {"safe_area", {{"top", 44}, {"left", 0}, {"bottom", 34}}},
                                   {"country", 7}});  // not a text: ignored
  EXPECT_TRUE(s.is_ios());
  EXPECT_EQ(s.platform_name, "iPhone OS");
  EXPECT_EQ(s.model, "iPhone12,1");
  EXPECT_EQ(s.locale.identifier, "pt_BR");
  // The country 7 was refused, so the one parsed from "pt_BR" stays.
  EXPECT_EQ(s.locale.country, "BR");
  EXPECT_EQ(s.ui_language, "pt");
  EXPECT_EQ(s.insets.top, 44);
  EXPECT_EQ(s.insets.bottom, 34);
  // The right inset was not given and keeps its default.
  EXPECT_EQ(s.insets.right, 0);
  EXPECT_EQ(s.to_json()["build"], "2026.1");
  EXPECT_EQ(s.to_json()["safe_area"]["top"], 44);
}
