/*
 * Serves the game services on the device itself: nothing here signs in or reaches a store. The
 * constructor's timer runs init, which sets the one shared flag, initialized; is_connected returns
 * it and open_snapshot needs it before it shows its notice. Achievement calls end in a report, a
 * log line or the game's own overlay. Both snapshot calls turn the loading screen off and move no
 * game data.
 */
#include "game/services/lib_gpgs_local.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/launcher.hpp"
#include "engine/native/native.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/utils.hpp"
#include "game/core/hud_hooks.hpp"
#include "game/lib_ads/parental_gate.hpp"

namespace game::lib_gpgs_local {

static engine::log::Logger LOG{"LIB_GPGS_LOCAL"};

namespace {
const Json& settings() { return globals().zerilo_settings; }
using lib_gamenetworks::text_of;
}  // namespace

Backend::Backend() {
  autoinit_timer = lib_gamenetworks::start_later(100, life_, [this] {
    autoinit_timer = 0;
    init();
  }, "local game services start");
}

// Its timer checks the life token: nothing to undo here.
Backend::~Backend() = default;

bool Backend::init() {
  // On other platforms initialized stays false, so open_snapshot answers its callback without
  // showing an alert.
  if (!utils::is_true(settings(), "is_gpgs_platform")) {
    LOG("GPGS not available for current platform: " + utils::text_field(settings(), "targetPlatform"));
    return false;
  }
  if (initialized) {
    LOG("Already initialized");
    return false;
  }
  initialized = true;
  return true;
}

bool Backend::is_connected(bool report) {
  if (report) lib_gamenetworks::report("check_signin", initialized);
  return initialized;
}

void Backend::increment_achievement(const std::string&, const Json& steps, const std::string& key) {
  lib_gamenetworks::report("increment_achievement", true, key, steps);
}

void Backend::unlock_achievement(const std::string&, const std::string& key) {
  if (utils::is_true(settings(), "debug")) LOG("unlock " + key);
}

void Backend::show_achievements() {
  if (hud_hooks::present()) hud_hooks::hooks().show_achievements(true);
}

void Backend::save_snapshot(const std::string&, const std::string&, const std::string&, bool) {
  utils::loading_screen(false);
}

void Backend::open_snapshot(const std::string&, bool check, int callback, bool silent) {
  // Comes before the early return, so the loading screen also goes on the silent path, where no
  // alert follows.
  utils::loading_screen(false);
  if (silent || !initialized || utils::text_field(settings(), "targetPlatform") != "play") {
    lib_gamenetworks::answer_callback(callback, false);
    return;
  }
  engine::native::AlertOptions o;
  o.title = text_of("gs_local_title");
  // The box tells what the entry does and where the game is kept; the second button, a short
  // label, opens the help page.
  o.text = text_of(check ? "gs_local_save_info" : "gs_local_load_info");
  o.buttons = {text_of("gs_confirm"), text_of("gs_local_more_info")};
  lib_system_ui::show_alert(std::move(o), [callback](const engine::native::AlertAnswer& a) {
    // The index counts from 1: 2 is the second label, the help page. Whichever button is pressed,
    // the callback gets false, because no game was loaded.
    if (a.index == 2) open_backup_help();
    lib_gamenetworks::answer_callback(callback, false);
  });
}

void open_backup_help() {
  const std::string url = utils::text_field(settings(), "backup_help_url");
  if (!engine::native::web_address_allowed(url, false)) {
    LOG.always("the backup help page: backup_help_url is not an https address; nothing opened");
    return;
  }
  parental_gate::show_dialog({[url] {
                                // The address is captured by value because the lambda can run
                                // after this function has returned; native is looked up only then
                                // and may be null.
                                if (auto* native = globals().native) native->launcher.open_url(url);
                              },
                              nullptr});
}

}  // namespace game::lib_gpgs_local
