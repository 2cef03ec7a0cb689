/*
 * Brings the game up as a chain of steps and holds the handlers that keep working afterwards.
 * launch() sets a 500 ms timer for deferred_start(), which leads to session_step(), start_game()
 * and, after another 250 ms, goto_first_scene(). On the "play" platform the chain pauses between
 * the second and third steps until the backup check calls back. The first four steps each set a
 * flag in StartupState before working, so a repeated call returns at once. Steps hand data on
 * through Globals: settings, session, ads facade and composer, which is why their order matters.
 */
#include "game/app/startup.hpp"

#include <cmath>
#include <map>

#include "engine/core/log.hpp"
#include "engine/core/json_file.hpp"
#include "engine/core/runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/particles/kit.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_easings.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/lib_object_position.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/osd.hpp"
#include "game/core/session.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/devtools/cf_debug_lib.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/effects/shaders/shaders.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/lib_ads/lib_banners_logic.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_firebase.hpp"
#include "game/lib_ads/lib_remote_config.hpp"
#include "game/lib_ads/lib_singular.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_daily_challenge_def.hpp"
#include "game/services/lib_welcome_back.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/services/lib_icloud.hpp"
#include "game/sound/sounds.hpp"
#include "game/interface/lib_restore_backup.hpp"
#include "game/state/lib_stats.hpp"

namespace game::startup {
namespace {

engine::log::Logger LOG{"MAIN"};

// Kept as a module of the globals, so the request stays owned after session_step() has returned
// and while its answer is still to come.
struct Extra {
  std::shared_ptr<lib_remote_config::Request> remote;
};

Globals& g() { return globals(); }
const Json& settings_table() { return g().zerilo_settings; }
bool setting_on(const char* key) { return settings::flag(settings_table(), key); }
std::string target_platform() { return settings::text(settings_table(), "targetPlatform"); }

// The current scene as the game's scene contract sees it (an overlay is not asked).
GameScene* current_scene() {
  // Null with no composer, and also when the current scene is missing or is no GameScene, since
  // the cast then gives null. Callers test the result before using it.
  if (!g().composer) return nullptr;
  return dynamic_cast<GameScene*>(g().composer->current());
}

// Runs twice in a start with remote config: first with the flag saved in the session, then again
// if a fresh answer arrives.
void copy_xmas_into_item_packs() {
  Json& st = g().zerilo_settings;
  // Tested first because writing through operator[] would otherwise create the table in settings
  // that have none.
  if (!st.contains("item_packs") || !st["item_packs"].is_object()) return;
  const Json& x = g().session.contains("xmas_enabled") ? g().session["xmas_enabled"] : Json();
  // A missing or non-boolean flag counts as off.
  st["item_packs"]["christmas"] = x.is_boolean() && x.get<bool>();
}

// The ok flag tells a real 0 from a failure, which also returns 0.
double to_number(const Json& v, bool& ok) {
  ok = true;
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string t = v.get<std::string>();
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // The whole text must be a finite number: "1.5" gives 1.5, while "1.5x" stops at the x and
    // fails. strtod also reads "inf" and "nan", and isfinite turns those away.
    if (!t.empty() && end && *end == '\0' && std::isfinite(d)) return d;
  }
  ok = false;
  return 0;
}

// A mini-game order is a list of mini-game scene names or of positions in the list.
bool is_minigame_order(const Json& v) {
  // The first element decides which kind the list is, and the rest must match it. [3, 1, 2] and
  // ["a", "b"] pass; [], [0], [1, "a"], [1.5] and [""] do not. Positions count from 1.
  if (!v.is_array() || v.empty()) return false;
  const bool names = v[0].is_string();
  for (const Json& e : v) {
    if (names && !(e.is_string() && !e.get<std::string>().empty())) return false;
    if (!names && !(e.is_number_integer() && e.get<long long>() >= 1)) return false;
  }
  return true;
}

// The store's floating notices ("+ 5 XP", the debug notes) go to the notices module.
void show_notice(const Json& p) {
  // Each field falls back to the default that osd::Params gives it, so a caller sends only what
  // differs. A colour with fewer than four numbers keeps the default for the remaining channels.
  auto n = std::make_shared<osd::Params>();
  n->text = p.value("text", n->text);
  n->size = p.value("size", n->size);
  if (p.contains("color") && p["color"].is_array())
    for (std::size_t i = 0; i < 4 && i < p["color"].size(); ++i)
      if (p["color"][i].is_number()) n->color[i] = p["color"][i].get<double>();
  n->x = p.value("x", n->x);
  n->y = p.value("y", n->y);
  n->delay = p.value("delay", n->delay);
  n->fadeout_delay = p.value("fadeout_delay", n->fadeout_delay);
  n->fadeout_time = p.value("fadeout_time", n->fadeout_time);
  n->distance = p.value("distance", n->distance);
  osd::show(n);
}

}  // namespace

StartupState& state() { return g().module<StartupState>(); }

// With version "1.2", platform "play" and no name or build set, this reads "Woof-woof-woof Tolvy
// 1.2.p - desktop woof-woof-wooF". An empty platform leaves nothing after the last dot.
std::string build_banner() {
  const Json& st = settings_table();
  const std::string platform = target_platform();
  return "Woof-woof-woof " + st.value("appName", std::string("Tolvy")) + " " +
         settings::text(st, "app_version") + "." + (platform.empty() ? "" : platform.substr(0, 1)) + " - " +
         st.value("build", std::string("desktop")) + " woof-woof-wooF";
}

void launch() {
  StartupState& s = state();
  if (s.launched) return;
  s.launched = true;
  // Settings come first: everything after reads them. (No status bar on a desktop.)
  engine::log::set_debug(setting_on("debug"));
  // One millisecond less than a full frame: at 60 frames a second, 16.67 - 1 = 15.67 ms.
  g().frame_time = 1000.0 / rt().fps() - 1;
  lib_object_position::load();
  lib_object_position::listen_to_banner_changes(true);
  lib_system_ui::load();
  rt().timers().after(500, [](const engine::TimerEvent&) { deferred_start(); }, 1, "deferred start");
}

void deferred_start() {
  StartupState& s = state();
  if (s.deferred) return;
  s.deferred = true;
  lib_overlay::load();
  lib_easings::load();  // the UTF-8 functions are the engine's own (engine/util)
  engine::log::always("MAIN", build_banner());
  engine::particles::Kit::global(rt());
  utils::handleErrors();
  utils::enable_scene_info_in_non_fatals();
  // The hooks go in before the first scene is opened, so that scene's own events are recorded as
  // well.
  if (auto* c = g().composer) {
    using engine::scene::HookKind;
    c->add_hook(HookKind::goto_scene, [](const engine::scene::HookEvent& e) { utils::record_scene_event(e.name, "goto"); });
    c->add_hook(HookKind::load_scene, [](const engine::scene::HookEvent& e) { utils::record_scene_event(e.name, "load"); });
    // Scene events come from each scene rather than from the composer, so a listener is attached
    // to every scene as it is created. "show" is recorded in both its phases; "destroy" is
    // recorded once per event.
    c->add_hook(HookKind::scene_created, [](const engine::scene::HookEvent& e) {
      if (!e.scene) return;
      e.scene->add_listener([](engine::scene::Scene& sc, const engine::scene::SceneEvent& ev) {
        if (ev.name == "show") utils::record_scene_event(sc.name(), ev.phase == engine::scene::Phase::will ? "will_show" : "did_show");
        else if (ev.name == "destroy") utils::record_scene_event(sc.name(), "destroy");
      });
    });
  }
  // Seeded before the session and all later steps draw from it. An override makes a run
  // repeatable; otherwise the seed is the device clock cut to whole seconds, so two starts within
  // the same second share a sequence.
  rt().random().seed(s.seed_override ? *s.seed_override : std::uint64_t(rt().device_clock().seconds()));
  // The session must not be loaded until the backup check is over, so here the next step runs from
  // the check's callback. A restore_check set in the state takes the place of the built-in one.
  if (target_platform() == "play") {
    if (s.restore_check) s.restore_check([] { session_step(); });
    else lib_restore_backup::check([] { session_step(); });
  } else {
    session_step();
  }
}

void session_step() {
  StartupState& s = state();
  if (s.session_done) return;
  s.session_done = true;
  session::load_or_create();
  // Asked only while the session has no such entry, so a value already saved there is not
  // overwritten at a later start.
  if (target_platform() == "itunes" && !g().session.contains("icloud_connected")) {
    // The cloud switch starts as the account stands once the iCloud backend has asked.
    rt().timers().after(2000, [](const engine::TimerEvent&) {
      g().session["icloud_connected"] = lib_icloud::state().is_connected;
      utils::saveSession();
    }, 1, "icloud state");
  }
  if (!setting_on("disable_remote_config")) {
    copy_xmas_into_item_packs();
    // Listening begins before the request goes out, so even an answer that came at once would find
    // its listener.
    s.remote_listener = rt().bus().add("remote_config_event", [](Json& e) { on_remote_config_event(e); });
    auto& extra = g().module<Extra>();
    extra.remote = lib_remote_config::new_config();
    extra.remote->get_config();
  }
  languages::set_language();
  if (setting_on("singular_enabled")) lib_singular::init();
  start_game();
}

void start_game() {
  StartupState& s = state();
  if (s.game_started) return;
  s.game_started = true;
  utils::init_firebase_analytics();
  if (setting_on("showAds") && !setting_on("banners_disabled")) lib_banners_logic::load();
  osd::init();
  // Set before lib_stats::init() so that a notice raised during it already has somewhere to go.
  lib_stats::state().osd_show = show_notice;
  // Each level the store raises pays its reward once, however it was reached.
  home_lib_interface::listen_level_rewards();
  lib_stats::init();
  // The facade is left out only when the age gate is on and the tutorial is still running.
  // g().lib_ads is then not set here, which is why users of it test for null.
  if (!setting_on("show_age_gate") || !lib_stats::state().tutorial_mode) {
    auto facade = lib_ads_v2::load();
    // A turn that opens no view leaves the banner to the shop that closed: it is asked for now.
    facade->show_exit_shop_ad = [] {
      if (!show_exit_shop_ad())
        if (auto& banner = g().utils.check_show_banner) banner("shop_mode", "off");
    };
    g().lib_ads = facade;
  }
  // The sound module plays on the runtime's one audio facility, for the base objects too.
  if (sounds::load()) {
    sounds::startRadioMusic(true);
    lib_particles::set_sound_hooks({[](const std::string& n) { sounds::play_sound(n); },
                                    [](const std::string& n) { sounds::load_sound(n); }});
  }
  // Comes after the facade is stored, because the fetched time between ads is passed on to it when
  // it exists.
  if (setting_on("firebase_remote_config")) load_remote_values();
  const auto suffix = utils::getSuffix();
  g().suffix = suffix.suffix;
  g().sizeMultiply = suffix.size_multiply;
  g().scale = suffix.scale;
  utils::logEvent("image_suffix", Json{{"has_hd", suffix.suffix.empty() ? 0 : 1}});
  // goto_first_scene() reads this effect and time for the opening transition.
  g().effect_next = "crossFade";
  g().effect_time = 100;
  s.key_listener = rt().input().add_key_listener([](const engine::KeyEvent& e) { return on_key_event(e); });
  s.app_listener = rt().on_app_event([](engine::AppEvent e) { on_application_event(e); });
  // A register_effects set in the state replaces the game's own shader registration entirely.
  if (s.register_effects) s.register_effects();
  else shaders::register_all(setting_on("debug"));
  const std::string platform = target_platform();
  if ((platform == "play" && setting_on("game_services_enabled")) || platform == "itunes")
    g().gamenetworks = lib_gamenetworks::load();
  // Loaded with the HUD's module: the time away is recorded, the day's challenge is ready.
  lib_welcome_back::init();
  lib_daily_challenge::init();
  rt().timers().after(250, [](const engine::TimerEvent&) {
    goto_first_scene();
    if (setting_on("cf_debug")) cf_debug_lib::load();
  }, 1, "first scene");
}

std::string first_scene_name() {
  // A missing or non-numeric entry counts as no. The comparison is made as a double, so 1 and 1.0
  // both count as yes.
  auto is_one = [](const char* key) {
    const Json* v = lib_stats::get_game_data(key);
    return v && v->is_number() && v->get<double>() == 1;
  };
  const Json* room = lib_stats::get_game_data("room");
  std::string name = room && room->is_string() && !room->get<std::string>().empty() ? room->get<std::string>()
                                                                                     : "home_livingroom";
  // A sleeping character overrides the saved room: asleep in the hammock or the dog house opens
  // home_tolvyland, asleep anywhere else opens home_bedroom.
  if (is_one("char_sleeping")) name = is_one("hammock_sleep") || is_one("dog_house_sleep") ? "home_tolvyland" : "home_bedroom";
  return name;
}

void goto_first_scene() {
  StartupState& s = state();
  // The name may be replaced below, so that after this function the state holds the room really
  // asked for and not the shop or overlay that was named. With "shop_potions", for example, it
  // ends as the saved room while shop_which becomes "meds".
  s.first_scene = s.scene_override.empty() ? first_scene_name() : s.scene_override;
  // A shop named on the command line opens as the game opens it: over the saved room,
  // through the HUD's store button.
  static const std::map<std::string, std::string> shops = {
      {"shop_wardrobe", "clothes"}, {"shop_potions", "meds"}, {"shop_inapps", "coins"}};
  std::string shop_which, overlay;
  if (auto it = shops.find(s.first_scene); it != shops.end()) {
    shop_which = it->second;
    s.first_scene = first_scene_name();
  }
  // The HUD's overlays open over the saved room, as the HUD opens them.
  if (s.first_scene == "scene_settings" || s.first_scene == "scene_achievements") {
    overlay = s.first_scene;
    s.first_scene = first_scene_name();
  }
  auto* c = g().composer;
  if (!c) return;
  // Checked after the shop and overlay names have been swapped for a room, so only true scene
  // names are looked up.
  if (!c->has_scene(s.first_scene)) {
    // A saved room this build does not have: the living room rather than no scene at all.
    engine::log::always("MAIN", "the saved room " + s.first_scene + " does not exist; starting in home_livingroom");
    s.first_scene = "home_livingroom";
  }
  engine::scene::GotoOptions o;
  o.effect = g().effect_next;
  o.time = g().effect_time;
  c->goto_scene(s.first_scene, o);
  // The 600 ms wait outlasts the 100 ms transition set in start_game(). The name is captured by
  // value because this function has returned by then, and without a main interface nothing opens.
  if (!shop_which.empty())
    rt().timers().after(600, [shop_which](const engine::TimerEvent&) {
      if (auto h = home_lib_interface::main_interface()) h->button_handler({{"name", "button_buy"}, {"which", shop_which}});
    }, 1, "open shop");
  if (!overlay.empty())
    rt().timers().after(600, [overlay](const engine::TimerEvent&) {
      if (overlay == "scene_settings") home_lib_interface::show_settings(true);
      else home_lib_interface::show_achievements(true);
    }, 1, "open overlay");
}

// Returning true means the key was handled here. The order of tests matters: when both block flags
// are set, the first wins and the key is passed on.
bool on_key_event(const engine::KeyEvent& e) {
  Globals& gl = g();
  if (gl.KEY_EVENT_BLOCKED) return false;         // the full-screen view handles it
  if (gl.KEY_EVENT_BLOCKED_HANDELED) return true;  // swallowed while the daily gift is open
  if (!e.is_back()) return false;
  // Only the press acts, not the release, and while a loading image is up the press does nothing.
  // Both still return true below.
  if (e.phase == engine::KeyPhase::down && !gl.utils.loading_img) {
    if (GameScene* scene = current_scene(); scene && scene->onBackButtonPressed) scene->onBackButtonPressed();
  }
  return true;  // never the platform's own back action
}

void on_application_event(engine::AppEvent e) {
  // Indexed by the enum's value, so the order must match engine::AppEvent, and an event added
  // there needs a name here.
  static const char* names[] = {"applicationStart", "applicationSuspend", "applicationResume", "applicationExit"};
  LOG(std::string("on system event ") + names[int(e)]);
  // All events are logged, but only suspend and resume reach the scene.
  if (e != engine::AppEvent::suspend && e != engine::AppEvent::resume) return;
  if (GameScene* scene = current_scene(); scene && scene->onApplicationEvent)
    scene->onApplicationEvent(e == engine::AppEvent::suspend ? "suspend" : "resume");
}

void on_remote_config_event(Json& e) {
  StartupState& s = state();
  // The first event ends the listening, whatever its status. Zero stands for no listener.
  if (s.remote_listener) rt().bus().remove(s.remote_listener);
  s.remote_listener = 0;
  const std::string status = e.value("status", "");
  if (status == "refresh" && e.contains("response") && e["response"].is_object()) {
    const Json& r = e["response"];
    std::string xmas;
    if (r.contains("xmas")) {
      const Json& x = r["xmas"];
      // Text "1" and integer 1 both switch it on. Everything else is off, including true, which
      // dumps as "true", and a refresh without the field, which leaves the text empty.
      xmas = x.is_string() ? x.get<std::string>() : x.is_number_integer() ? std::to_string(x.get<long long>()) : x.dump();
    }
    // Written before the copy below, which reads the flag back from the session.
    g().session["xmas_enabled"] = xmas == "1";
    utils::saveSession();
    copy_xmas_into_item_packs();
    if (r.contains("t")) LOG("remote config server time " + r["t"].dump());
    if (r.contains("popup")) LOG("remote config popup " + r["popup"].dump());
  } else if (status == "error") {
    LOG("on_remote_config_event error: " + e.value("info", ""));
  }
}

void load_remote_values() {
  lib_firebase::init_remote_config();
  // The callback's argument is not looked at; each value is judged on its own, so one that fails
  // leaves its present setting and does not stop the others, the order being last.
  lib_firebase::fetch_remote_config([](const std::string&) {
    Json& st = g().zerilo_settings;
    auto failed = [](const std::string& key) { LOG("load_firebase_remote_config: failed to set " + key); };
    for (const char* key : {"level_xp_factor", "minigame_coins_factor"}) {
      bool ok = false;
      auto v = lib_firebase::get_remote_config_value(key, "double");
      const double d = v ? to_number(*v, ok) : 0;
      // A factor must be above zero; 0, a negative or unreadable text keeps the setting as it was.
      if (ok && d > 0) st[key] = d;
      else failed(key);
    }
    {
      bool ok = false;
      auto v = lib_firebase::get_remote_config_value("time_between_ads", "integer");
      if (v) to_number(*v, ok);
      // Zero is accepted here, unlike the factors above. The value is stored in the form it
      // arrived in, so the text "90" stays text.
      if (ok) {
        st["time_between_ads"] = *v;
        if (g().lib_ads) g().lib_ads->set_min_time_between_ads(*v);
      } else {
        failed("time_between_ads");
      }
    }
    auto v = lib_firebase::get_remote_config_value("minigames_order", "string");
    if (!v || !v->is_string()) {
      failed("minigames_order");
      return;
    }
    const std::string text = v->get<std::string>();
    // Text that does not parse becomes a discarded value, which the next test rejects together
    // with lists of the wrong shape. The order already in the session then stays.
    Json order = engine::native::parse_json(text).value_or(Json(Json::value_t::discarded));
    // Only a list of mini-games is kept: anything else would break the mini-game menu.
    if (order.is_discarded() || !is_minigame_order(order)) {
      LOG("load_firebase_remote_config: minigames_order is not valid json: " + text);
      return;
    }
    // Saved with the session, so the order still holds at a later start whose fetch brings none.
    g().session["minigames_order"] = order;
    utils::saveSession();
    if (g().composer) g().composer->set_variable("refresh_minigames_order", true);
    lib_daily_challenge_def::fix_minigame_levels();
  });
}

// Returns true only when a view was opened; start_game()'s hook relies on false to ask for the
// banner itself.
bool show_exit_shop_ad() {
  Globals& gl = g();
  auto facade = gl.lib_ads;
  if (!facade) return false;
  const Json& st = settings_table();
  if (!setting_on("showAds")) {
    LOG("ads disabled");
    return false;
  }
  // Counters that are unset or not numbers count as 0, so the first call fills them.
  auto count = [](const Json& v) { return v.is_number() ? v.get<double>() : 0.0; };
  const double c = st.value("exit_shop_crosspromo_cnt", 0.0);
  const double i = st.value("exit_shop_interstitial_cnt", 0.0);
  if (c + i <= 0) {
    LOG("nothing set to be shown");
    return false;
  }
  // The counters run a cycle: first the cross-promotions, then the interstitials, then both are
  // refilled. With c = 1 and i = 2, the first closing shows a cross-promotion, the second and
  // third an interstitial, and the fourth starts over.
  if (count(facade->int_cnt) <= 0 && count(facade->cpr_cnt) <= 0) {
    facade->int_cnt = i;
    facade->cpr_cnt = c;
  }
  bool shown = false;
  if (count(facade->cpr_cnt) > 0) {
    if (!lib_crosspromo_icon::initialized()) lib_crosspromo_icon::init();
    if (lib_crosspromo_icon::all_data_ready()) {
      // A pool kept on the facade between calls. Each draw is erased from it and it is refilled
      // from the games data only when empty, so every entry has its turn before the pool begins
      // again.
      Json& skus = facade->crosspromo_skus;
      if (!skus.is_array()) skus = Json::array();
      if (skus.empty()) {
        const Json& data = lib_crosspromo_icon::get_games_data();
        for (const Json& e : data.value("assets_data", Json::array()))
          if (e.is_object() && e.contains("app_sku")) skus.push_back(e["app_sku"]);
      }
      std::optional<std::string> sku;
      if (!skus.empty()) {
        // The generator gives 1 to n, hence the minus one: with three entries, 1 to 3 become
        // indexes 0 to 2.
        const auto k = std::size_t(rt().random()((long long)skus.size()) - 1);
        if (skus[k].is_string()) sku = skus[k].get<std::string>();
        skus.erase(k);
      }
      // Without a usable entry the sku stays unset, and the call is still made.
      lib_crosspromo_icon::new_crosspromo(sku);
      shown = true;
      if (gl.utils.check_show_banner) gl.utils.check_show_banner("crosspromo", "open");
    } else {
      LOG("ERROR: crosspromo not ready");
    }
    // The turn is spent even when the data was not ready, so the cycle moves on towards the
    // interstitials.
    facade->cpr_cnt = count(facade->cpr_cnt) - 1;
  } else if (count(facade->int_cnt) > 0) {
    // Here the facade decides whether a view opened; the turn is spent either way.
    shown = facade->show_interstitial("exit_shop", true);
    facade->int_cnt = count(facade->int_cnt) - 1;
  } else {
    LOG("nothing to show");
  }
  return shown;
}

}  // namespace game::startup
