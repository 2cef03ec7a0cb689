#include "game/core/session.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::session {
namespace {
const engine::log::Logger k_log{"SESSION"};
}

nlohmann::json make_new() {
  const nlohmann::json& s = globals().zerilo_settings;
  return {{"music", true},
          {"sound", true},
          {"music_volume", 0.5},
          {"sound_volume", 1},
          {"music_index", 1},
          {"show_video", settings::flag(s, "showAds") || settings::flag(s, "force_show_rewarded")},
          {"notifications", settings::flag(s, "push_notifications")},
          {"gpgs", false},
          {"language_index", languages::get_device_language()}};
}

void load_or_create() {
  Globals& g = globals();
  std::string name = utils::text_field(g.zerilo_settings, "session_data_file");
  std::optional<nlohmann::json> loaded;
  g.utils.session_unwritable = false;
  if (!name.empty()) {
    // A file that does not parse or is not a record is kept aside by the reader; one that
    // is there but cannot be read is never written over: this run keeps its session in memory.
    utils::Document d = utils::load_document(name);
    if (d.status == utils::Document::ok) loaded = std::move(d.value);
    else if (d.status == utils::Document::unreadable) g.utils.session_unwritable = true;
  }

  if (!loaded) {
    g.session = make_new();
    utils::saveSession();
  } else {
    g.session = std::move(*loaded);
    if (!g.session.contains("gpgs")) g.session["gpgs"] = false;
    if (!g.session.contains("language_index")) g.session["language_index"] = languages::get_device_language();
  }
  if (!g.session.contains("first_run")) {
    double now = g.rt ? g.rt->device_clock().seconds() : 0;
    g.session["first_run"] = static_cast<long long>(std::floor(now));
  }
  utils::saveSession();
}

}  // namespace game::session
