#pragma once
// What the game asks of the device: the platform it behaves as, the model, language and
// locale, the safe-area insets of a notched screen, and the app's version and build.
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/app_identity.hpp"

namespace engine::native {

struct SafeAreaInsets {
  double top = 0, left = 0, bottom = 0, right = 0;  // content units
};

struct Locale {
  std::string language;    // "pt"
  std::string country;     // "BR"
  std::string identifier;  // "pt_BR"
};

// Reads a locale name such as "pt_BR.UTF-8@euro"; "C", "POSIX" and empty give none.
bool parse_locale(const std::string& text, Locale& out);
// The locale of the environment: LC_ALL, then LC_MESSAGES, then LANG; "en_US" when none
// of them names one.
Locale locale_from_environment();

struct SystemInfo {
  std::string platform = "android";  // "android", "ios", ...: the behaviour the game follows
  std::string platform_name = "Android";
  std::string platform_version = "10";
  std::string model = "Desktop";
  std::string device_name = "desktop";
  std::string environment = "device";  // "device" or "simulator"
  std::string architecture = "x86_64";
  std::string app_name;
  std::string app_version = "1.0";
  std::string build = "1";  // the platform build text
  std::string ui_language;  // the interface language; defaults to the locale's language
  Locale locale;
  SafeAreaInsets insets;

  bool is_android() const { return platform == "android"; }
  bool is_ios() const { return platform == "ios"; }
  // The entries as one record, for the debug listing.
  nlohmann::json to_json() const;
};

// The defaults above with the environment's locale; `overrides` (from settings) may set any
// field by its JSON name: "platform", "model", "language", "country", "locale" (an identifier
// such as "de_AT"), "ui_language", "app_version", "build", "safe_area" {top,left,bottom,right}...
SystemInfo make_system_info(const nlohmann::json& overrides = nlohmann::json::object(), const AppIdentity& app = {});

}  // namespace engine::native
