/*
 * Builds the device description the game sees in layers: built-in defaults, then the app's name
 * and the environment's locale, then the overrides from the settings. An entry is taken over only
 * when it has the right kind, so a bad or absent override leaves the layer below in place. The
 * interface language is filled in last, from the final locale.
 */
#include "engine/native/system_info.hpp"

#include <cstdlib>

#include "engine/core/log.hpp"

namespace engine::native {

namespace {
const log::Logger logger{"SYSTEM"};

void read_text(const nlohmann::json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  if (it == o.end()) return;
  if (it->is_string()) out = it->get<std::string>();
  else logger(std::string("ignored setting ") + key + ": not a text");
}

// Unlike read_text, passes over a value of the wrong kind without a log line.
void read_number(const nlohmann::json& o, const char* key, double& out) {
  auto it = o.find(key);
  if (it != o.end() && it->is_number()) out = it->get<double>();
}
}  // namespace

bool parse_locale(const std::string& text, Locale& out) {
  // Cuts off encoding and modifier: "pt_BR.UTF-8" becomes "pt_BR", split below into "pt" and "BR".
  // The cut comes before the test for "C" so that "C.UTF-8" is refused too.
  std::string t = text.substr(0, text.find_first_of(".@"));
  if (t.empty() || t == "C" || t == "POSIX") return false;
  Locale l;
  l.identifier = t;
  const auto sep = t.find_first_of("_-");
  l.language = t.substr(0, sep);
  if (sep != std::string::npos) l.country = t.substr(sep + 1);
  if (l.language.empty()) return false;
  // Written only on success, so make_system_info keeps the environment's locale when an override
  // is refused.
  out = l;
  return true;
}

Locale locale_from_environment() {
  Locale l;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset, and the next one is tried.
    if (v && *v) {
      // The first variable that is set decides, as the C library does; "C" means English.
      if (parse_locale(v, l)) return l;
      break;
    }
  }
  return Locale{"en", "US", "en_US"};
}

nlohmann::json SystemInfo::to_json() const {
  return {{"platform", platform},
          {"platform_name", platform_name},
          {"platform_version", platform_version},
          {"model", model},
          {"device_name", device_name},
          {"environment", environment},
          {"architecture", architecture},
          {"app_name", app_name},
          {"app_version", app_version},
          {"build", build},
          {"ui_language", ui_language},
          {"language", locale.language},
          {"country", locale.country},
          {"locale", locale.identifier},
          {"safe_area", {{"top", insets.top}, {"left", insets.left}, {"bottom", insets.bottom}, {"right", insets.right}}}};
}

SystemInfo make_system_info(const nlohmann::json& o, const AppIdentity& app) {
  SystemInfo s;
  s.app_name = app.name;
  s.device_name = app.folder + "-desktop";
  s.locale = locale_from_environment();
  if (o.is_object()) {
    read_text(o, "platform", s.platform);
    // Set before platform_name is read, so an explicit name still wins.
    if (s.platform == "ios") s.platform_name = "iPhone OS";
    read_text(o, "platform_name", s.platform_name);
    read_text(o, "platform_version", s.platform_version);
    read_text(o, "model", s.model);
    read_text(o, "device_name", s.device_name);
    read_text(o, "environment", s.environment);
    read_text(o, "architecture", s.architecture);
    read_text(o, "app_name", s.app_name);
    read_text(o, "app_version", s.app_version);
    read_text(o, "build", s.build);
    std::string id;
    read_text(o, "locale", id);
    if (!id.empty() && !parse_locale(id, s.locale)) logger("ignored locale " + id);
    // Read after the whole locale, so that language and country can replace its parts.
    read_text(o, "language", s.locale.language);
    read_text(o, "country", s.locale.country);
    read_text(o, "ui_language", s.ui_language);
    if (auto it = o.find("safe_area"); it != o.end() && it->is_object()) {
      read_number(*it, "top", s.insets.top);
      read_number(*it, "left", s.insets.left);
      read_number(*it, "bottom", s.insets.bottom);
      read_number(*it, "right", s.insets.right);
    }
  }
  // Waits until the language is settled: with locale "pt_BR" and no other language entry it
  // becomes "pt".
  if (s.ui_language.empty()) s.ui_language = s.locale.language;
  return s;
}

}  // namespace engine::native
