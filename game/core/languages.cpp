/*
 * Chooses the game's language and serves its texts. A 1-based position in the language list leads
 * to a table file, and set_language copies that table into the current record, where get_text
 * looks keys up. The list and the loaded tables are cached in the same record, so a fresh record
 * reads them again. Missing files, entries or texts never stop the game: the lookups fall back to
 * the first language, then to English, and at last to the key itself.
 */
#include "game/core/languages.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::languages {
namespace {

const engine::log::Logger k_log{"LANGUAGES"};

std::string lower(std::string s) {
  // The character goes through unsigned char because tolower is undefined for negative values,
  // which bytes above 127 can be.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A file that cannot be read gives none without a log line, which is left to the callers; text
// that does not parse is logged here with its path.
std::optional<Json> read_json(const std::string& name) {
  auto path = utils::path_for("languages/" + name + ".json", utils::Base::resource);
  auto text = utils::read_file(path);
  if (!text) return std::nullopt;
  Json j = engine::native::parse_json(*text).value_or(Json(Json::value_t::discarded));
  if (j.is_discarded()) {
    k_log.always("language file " + path.string() + " is not JSON");
    return std::nullopt;
  }
  return j;
}

// The entry's table file for a position; none when the position is outside the list.
std::optional<std::string> file_of(int position) {
  const Json& l = list();
  if (position < 1 || static_cast<std::size_t>(position) > l.size()) return std::nullopt;
  const Json& entry = l[static_cast<std::size_t>(position - 1)];
  if (!entry.contains("file") || !entry["file"].is_string()) return std::nullopt;
  return entry["file"].get<std::string>();
}

// A list position from a stored number; anything that is not a sensible number gives 0,
// which lies outside every list.
int position_of(const Json& v, int fallback) {
  if (!v.is_number()) return fallback;
  // The range is tested before the cast, since converting a double that does not fit an int is
  // undefined. 2.9 gives 2, while 0.5, -3 and NaN give 0.
  double d = v.get<double>();
  return d >= 1 && d <= 1e6 ? static_cast<int>(d) : 0;
}

const Json& empty_object() {
  static const Json e = Json::object();
  return e;
}

}  // namespace

const Json& list() {
  Globals& g = globals();
  if (!g.utils.language_list) {
    auto j = read_json("languages");
    if (!j || !j->is_array()) {
      k_log.always("no language list; texts will show their keys");
      // The empty list is cached too, so a missing file is read and logged once per record, and
      // callers always get an array.
      j = Json::array();
    }
    g.utils.language_list = std::make_shared<const Json>(std::move(*j));
  }
  return *g.utils.language_list;
}

// Returns the 1-based position of the first entry that matches the device, else the default. The
// default may be 0 when the setting is a number out of range; set_language then uses the first
// entry.
int match_device_language(const Json& languages, const Json& settings_table, const DeviceInfo& device) {
  Json def = settings::value(settings_table, "default_language");
  int answer = position_of(def, 1);
  if (!settings::flag(settings_table, "use_device_language")) return answer;

  utils::debug_print("LANGUAGES", "ui_language:    " + device.ui_language);
  utils::debug_print("LANGUAGES", "sys_language:   " + device.locale_language);
  utils::debug_print("LANGUAGES", "sys_identifier: " + device.locale_identifier);
  utils::debug_print("LANGUAGES", "sys_country:    " + device.locale_country);
  if (device.locale_language.empty()) return answer;

  std::string language = lower(device.locale_language);
  std::string identifier = lower(device.locale_identifier);
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const Json& e = languages[i];
    std::string code = lower(utils::text_field(e, "code"));
    // An entry with the flag is compared with the full locale, the others with the language alone.
    // For a device at pt_BR, a flagged "pt_BR" and a plain "pt" both match, so whichever stands
    // first in the list wins. Without an identifier, flagged entries are compared with the
    // language as well.
    bool by_identifier = utils::is_true(e, "locale_identifier") && !device.locale_identifier.empty();
    if (code == (by_identifier ? identifier : language)) {
      int position = static_cast<int>(i + 1);
      utils::debug_print("LANGUAGES", "setting language (from device): " + utils::text_field(e, "name_english") + " (" +
            std::to_string(position) + ")");
      return position;
    }
  }
  return answer;
}

int get_device_language() {
  Globals& g = globals();
  return match_device_language(list(), g.zerilo_settings, g.device);
}

// Only tables that loaded are cached; a missing one is tried and logged again at each call.
std::shared_ptr<const Json> load_table(const std::string& file) {
  Globals& g = globals();
  auto it = g.utils.language_tables.find(file);
  if (it != g.utils.language_tables.end()) return it->second;
  auto j = read_json(file);
  if (!j || !j->is_object()) {
    k_log.always("language table " + file + " is missing");
    return nullptr;
  }
  auto table = std::make_shared<const Json>(std::move(*j));
  g.utils.language_tables[file] = table;
  return table;
}

const Json& language_eng() {
  auto t = load_table("language_eng");
  // The reference outlives t because the record's cache also holds the table, so it must not be
  // kept past that record.
  return t ? *t : empty_object();
}

void set_language(std::optional<int> index) {
  Globals& g = globals();
  // The session keeps the number as given, even one outside the list; the fallback below changes
  // only which table is loaded.
  if (index) g.session["language_index"] = *index;
  auto it = g.session.find("language_index");
  int position = it != g.session.end() ? position_of(*it, 1) : 1;

  auto file = file_of(position);
  if (!file) {
    if (position != 1) k_log.always("language_index " + std::to_string(position) + " is not in the list; using the first");
    file = file_of(1);
  }
  std::shared_ptr<const Json> table = file ? load_table(*file) : nullptr;
  // An empty file also differs from "language_eng", so English is tried when the list named
  // nothing. When English itself has just failed, a second try is skipped.
  if (!table && file != "language_eng") table = load_table("language_eng");
  g.curr_lang = table ? *table : Json::object();
}

void report_missing(const std::string& key) {
  Globals& g = globals();
  // insert tells whether the key is new, so each key is logged once per record, however often a
  // screen asks for it.
  if (!g.utils.missing_texts_logged.insert(key).second) return;
  k_log.always("WARNING: missing translation for language " + utils::to_text(g.session.value("language_index", Json(1))) +
               ": " + key);
}

std::string get_text(const std::string& key) {
  const Json& lang = globals().curr_lang;
  auto it = lang.find(key);
  if (it != lang.end() && it->is_object() && it->contains("text") && (*it)["text"].is_string())
    return (*it)["text"].get<std::string>();
  report_missing(key);
  return key;
}

// Numbers count from 1: number 3 reads the element at index 2. A miss returns the key and number
// as text, such as "tips[3]".
std::string get_text(const std::string& list_key, int number) {
  const Json& lang = globals().curr_lang;
  auto it = lang.find(list_key);
  if (it != lang.end() && it->is_array() && number >= 1 && static_cast<std::size_t>(number) <= it->size()) {
    const Json& e = (*it)[static_cast<std::size_t>(number - 1)];
    if (e.is_object() && e.contains("text") && e["text"].is_string()) return e["text"].get<std::string>();
  }
  std::string shown = list_key + "[" + std::to_string(number) + "]";
  report_missing(shown);
  return shown;
}

void fill_locale_from_environment(DeviceInfo& device,
                                  const std::function<std::optional<std::string>(const std::string&)>& getenv) {
  auto get = [&](const char* name) -> std::string {
    if (getenv) return getenv(name).value_or("");
    const char* v = std::getenv(name);
    return v ? v : "";
  };
  std::string locale;
  // The first variable that is not empty decides; one set to an empty string counts as unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = get(name);
    if (!locale.empty()) break;
  }
  // "pt_BR.UTF-8@euro" -> identifier "pt_BR", language "pt", country "BR".
  locale = locale.substr(0, locale.find_first_of(".@"));
  // The encoding is already cut off here, so "C.UTF-8" is caught as "C". These locales name no
  // language: the three locale fields are emptied and ui_language stays as it was.
  if (locale.empty() || locale == "C" || locale == "POSIX") {
    device.locale_language.clear();
    device.locale_identifier.clear();
    device.locale_country.clear();
    return;
  }
  device.locale_identifier = locale;
  auto sep = locale.find_first_of("_-");
  device.locale_language = locale.substr(0, sep);
  // Without a separator, as in "de", the whole text is the language and the country stays empty.
  // The test is needed because npos + 1 wraps to 0, which would make the country "de".
  device.locale_country = sep == std::string::npos ? "" : locale.substr(sep + 1);
  device.ui_language = device.locale_language;
}

}  // namespace game::languages
