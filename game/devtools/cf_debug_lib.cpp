/*
 * Runs the cheat panel: a data table lists its entries, action_for gives each name a function, and
 * a press goes through run() to the function at the same index. load() works once and calls
 * init(), which builds the panel on the stage. The tools that stay on screen keep their nodes,
 * timers and listeners in one State among the game's globals, and most of them use those pointers
 * as their on or off switch. A build without developer tools keeps only load(), which logs a line,
 * and loaded().
 */
#include "game/devtools/cf_debug_lib.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"

#if TOLVY_DEVTOOLS
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/utils.hpp"
#include "game/devtools/dev_aids.hpp"
#include "game/devtools/fps.hpp"
#include "game/devtools/lib_debug_helper.hpp"
#include "engine/particles/kit.hpp"
#include "engine/physics/draw_mode.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_daily_challenge_def.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/services/lib_gpgs_v3.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"
#endif

namespace game::cf_debug_lib {
namespace {
struct State {
  // Outside the developer-tools block because loaded() reads it in every build; without the tools
  // nothing sets it.
  bool loaded = false;
#if TOLVY_DEVTOOLS
  PanelPtr panel;
  // Indexed by toggle_mark's slot, 0 to 2; an empty pointer means that the mark is not shown.
  std::vector<std::shared_ptr<engine::display::Node>> marks;  // safe zone, soft button, safe area
  std::string draw_mode;
  bool debug_at_load = false;
  // The challenge walk, kept for the whole run.
  int challenge_counter = 0;
  // 0 while no walk is running.
  engine::TimerId challenge_timer = 0;
  std::shared_ptr<engine::display::Group> stop_challenges;
  // The particle counter and its per-frame refresh.
  std::shared_ptr<engine::display::Text> particles_status_text;
  std::uint64_t particles_listener = 0;
  std::shared_ptr<fps::PerformanceOutput> fps;
  // The language stepper: next, previous and the label.
  std::shared_ptr<engine::display::Node> l_n, l_p;
  std::shared_ptr<engine::display::Text> l_t;
  std::vector<std::function<void(int)>> actions;  // one per entry, in list order
#endif
};
State& panel_state() { return game::globals().module<State>(); }
}  // namespace

#if !TOLVY_DEVTOOLS

void load() { engine::log::always("CF_DEBUG", "this build has no developer tools: the cheat panel is not loaded"); }
bool loaded() { return panel_state().loaded; }

#else

namespace {
using engine::display::Color;
using Json = nlohmann::json;

// Debug lines while `debug` was on when the panel loaded.
void debug(const std::string& message) {
  if (!panel_state().debug_at_load) return;
  const double secs = std::floor(globals().rt->device_clock().seconds());
  engine::log::always("CF_LIB (" + utils::number_text(secs) + ")", message);
}

// The one source of the theme, the entries, the room parts and the dialogs. It is const, so a
// lookup with [] needs the key to be there, while value() falls back to a default.
const Json& table() { return data_table("data/cf_debug_entries.json", "CF_LIB", "the cheat panel has no entries"); }

Color color(const std::array<double, 4>& c) { return {float(c[0]), float(c[1]), float(c[2]), float(c[3])}; }

using side_panel::Visible;
using side_panel::visible;

// Puts a developer tool at the front of the stage, above everything else.
void bring_to_front(engine::display::Node* node) {
  // Acts only on a direct child of the stage; a node held by another group is left where it is.
  auto& stage = globals().stage;
  if (stage && node->parent() == stage.get()) stage->to_front(node);
}

// Null without a composer and also when the current scene is not a room, so each caller checks it
// before use.
rooms::RoomScene* room_scene() {
  auto* c = globals().composer;
  return c ? dynamic_cast<rooms::RoomScene*>(c->current()) : nullptr;
}
std::string current_scene() {
  auto* c = globals().composer;
  return c ? c->current_name() : "";
}

// Shows a change of the pet's looks or state at once, in a room that holds the pet.
void refresh_character(const Json& fields = Json::object()) {
  auto* scene = room_scene();
  if (!scene || !scene->get_game_handle()) return;
  auto pet = scene->get_game_handle()->character();
  if (!pet) return;
  // The fields go into the pet's own data before the refresh, so the skin is worked out from the
  // new values. Callers that changed only the stored data pass none.
  for (auto& [k, v] : fields.items()) pet->data[k] = v;
  pet->refresh_skin_data();
  globals().rt->bus().post("stats_update", Json{{"action", "open_fridge"}});
}

// The game-service entries act only on the Play build with the game services loaded.
bool game_services_on() { return globals().zerilo_settings.value("targetPlatform", "") == "play" && globals().gamenetworks; }

// The Play Games backend of the loaded game services, when the game-service entries may act.
lib_gpgs_v3::Backend* gpgs_backend() {
  if (!game_services_on()) return nullptr;
  auto* services = dynamic_cast<lib_gamenetworks::GameServices*>(globals().gamenetworks.get());
  return services ? dynamic_cast<lib_gpgs_v3::Backend*>(services->backend()) : nullptr;
}

// The physics drawing of every world: hybrid first, then normal, and so on.
void toggle_draw_mode() {
  auto& s = panel_state();
  // The mode is empty at first, which counts as not hybrid, so the first press turns hybrid on.
  s.draw_mode = s.draw_mode == "hybrid" ? "normal" : "hybrid";
  engine::physics::set_draw_mode(*globals().rt, s.draw_mode == "hybrid" ? engine::physics::DrawMode::hybrid
                                                                         : engine::physics::DrawMode::normal);
}

long long draw(long long lo, long long hi) { return globals().rt->random()(lo, hi); }

// Stores a null under each key.
void clear_game_data(std::initializer_list<const char*> keys) {
  for (const char* k : keys) lib_stats::set_game_data(k, Json());
}

void set_room_parts(const std::string& room, int value) {
  const Json& parts = table()["room_parts"];
  if (parts.contains(room))
    for (const auto& part : parts[room]) lib_stats::set_room_data(room, part.get<std::string>(), value);
  // The parts are stored whatever scene is up, but the jump to the friend's visit is made only
  // when the changed room is the one on screen: "kitchen" compares with "home_kitchen".
  if (current_scene() != "home_" + room) return;
  auto* c = globals().composer;
  if (!c || !c->has_scene("home_visit_friend")) return;
  engine::scene::GotoOptions o;
  o.time = 100;
  c->goto_scene("home_visit_friend", o);
}

// `make` is called only when the mark is turned on, so the mark is measured from the area visible
// at that press. `slot` must be 0, 1 or 2.
void toggle_mark(std::size_t slot, const std::function<std::shared_ptr<engine::display::Node>()>& make) {
  auto& marks = panel_state().marks;
  if (marks.size() < 3) marks.resize(3);
  if (marks[slot]) {
    // Taken off the stage while the pointer is still there to reach it.
    marks[slot]->remove_self();
    marks[slot].reset();
    return;
  }
  marks[slot] = make();
  if (auto& stage = globals().stage) stage->insert(marks[slot]);
}

// The callers give x and y as the middle of the box: 480 by 320 at 240, 160 covers 0 to 480 across
// and 0 to 320 down.
std::shared_ptr<engine::display::Rect> outline(double w, double h, double x, double y, Color stroke) {
  auto r = std::make_shared<engine::display::Rect>(w, h);
  r->fill = {0, 0, 0, 0};
  r->stroke = stroke;
  r->stroke_width = 2;
  r->x = x;
  r->y = y;
  return r;
}

void toggle_interface() {
  auto& hud = home_lib_interface::main_interface();
  // Without a HUD nothing is toggled and `visible` stays true, so the press brings the panel's
  // handle and logo back.
  bool visible = true;
  if (hud) {
    hud->is_visible = !hud->is_visible;
    visible = hud->is_visible;
  }
  auto& p = panel_state().panel;
  if (p) {
    // The panel closes in both directions, so it does not stay open with its handle hidden.
    p->show(false);
    for (const char* k : {"handle", "logo"})
      if (auto it = p->items.find(k); it != p->items.end()) it->second->is_visible = visible;
  }
  // Tells the other tools, such as the icon panel, which hides or shows its own handle by this
  // value.
  globals().rt->bus().post("dbg_event", Json{{"interface_visibility", visible}});
}

// Joins a message from pieces: a string stands as it is, an array names a language entry by its
// first element, and an object, whatever it holds, becomes the player's level. So ["Level ", {},
// "!"] reads "Level 7!" at level 7. Pieces of other kinds add nothing.
std::string native_text(const Json& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (p.is_string()) out += p.get<std::string>();
    else if (p.is_array() && !p.empty()) out += utils::text_field(globals().curr_lang.value(p[0].get<std::string>(), Json::object()), "text");
    else if (p.is_object()) out += utils::number_text(lib_stats::stat("level", true));
  }
  return out;
}

void native_dialog(int n) {
  const Json& list = table()["native_dialogs"];
  // The buttons count from 1 and the list from 0, so 1 opens list[0]; 0 or a number past the end
  // opens nothing.
  if (n < 1 || n > int(list.size())) return;
  const Json& d = list[n - 1];
  auto text_of = [](const std::string& key) {
    return utils::text_field(globals().curr_lang.value(key, Json::object()), "text");
  };
  engine::native::AlertOptions o;
  o.title = text_of(d["title"].get<std::string>());
  o.text = native_text(d["message"]);
  for (const auto& b : d["buttons"]) o.buttons.push_back(text_of(b.get<std::string>()));
  lib_system_ui::show_alert(std::move(o), nullptr);
}


// One tick of the challenge walk: only while the HUD is up with no popup open. The walk counts
// on through the challenge numbers; a number with a definition becomes the stored challenge,
// the challenges start over from it and its reward popup opens.
void challenge_tick() {
  auto& hud = home_lib_interface::main_interface();
  if (!hud || hud->popup()) return;
  // Counted only after the checks above, so a tick that finds a popup open uses up no number and
  // the same challenge comes at a later tick.
  const int n = ++panel_state().challenge_counter;
  const Json& defs = lib_daily_challenge_def::table();
  // Past the last definition the ticks go on but change nothing, until the stop button cancels the
  // timer.
  if (!defs.is_array() || n > int(defs.size())) return;
  Json record = utils::loadTable(lib_daily_challenge::kDataFile).value_or(Json::object());
  // A missing or misshapen file becomes an empty object; setting a key on an array, for example,
  // would throw.
  if (!record.is_object()) record = Json::object();
  record["index"] = n;
  // The challenges read the index a choice stored before the plain one: the walk sets both.
  if (record.contains("real_index")) record["real_index"] = n;
  // Saved before restart(), which is given no number and so can learn of the new challenge only
  // from what is stored.
  utils::saveTable(record, lib_daily_challenge::kDataFile);
  const Json& def = defs[std::size_t(n) - 1];
  engine::log::always("CF_LIB", "DAILY CHALLENGE TEST " + std::to_string(n) + ". " +
                                    (def.is_object() ? def.value("text", "") : std::string()));
  lib_daily_challenge::restart();
  hud->show_challenge_reward_popup(true);
}

void start_challenges() {
  auto& s = panel_state();
  auto& stage = globals().stage;
  if (!stage) return;
  // The stop button is built at the first start and kept; stopping only hides it, and a later
  // start shows it again.
  if (!s.stop_challenges) {
    const Visible v = visible();
    auto g = std::make_shared<engine::display::Group>();
    g->name = "stop_challenges";
    auto r = std::make_shared<engine::display::Rect>(100, 15);
    r->fill = {0.5f, 1, 1, 1};
    g->insert(r);
    const std::string font = globals().curr_lang.value("font_name", "native.systemFont");
    auto t = std::make_shared<engine::display::Text>("Stop challenges", font, 10);
    t->color = {0, 0, 0, 1};
    g->insert(t);
    g->x = v.left + v.width / 2;
    g->y = v.top + 30;
    g->add_touch_listener([](const engine::TouchEvent& e) {
      if (e.phase != engine::TouchPhase::began) return true;
      auto& st = panel_state();
      // The counter is left as it is: a walk stopped after number 5 goes on with 6 at the next
      // start.
      if (st.challenge_timer) globals().rt->timers().cancel(st.challenge_timer);
      st.challenge_timer = 0;
      if (st.stop_challenges) st.stop_challenges->is_visible = false;
      return true;
    });
    stage->insert(g);
    s.stop_challenges = g;
  }
  s.stop_challenges->is_visible = true;
  bring_to_front(s.stop_challenges.get());
  // A second press while the walk runs replaces its timer; two timers would go through the
  // challenges at double speed.
  if (s.challenge_timer) globals().rt->timers().cancel(s.challenge_timer);
  s.challenge_timer = globals().rt->timers().after(100, [](const engine::TimerEvent&) { challenge_tick(); }, 0, "challenge walk");
}

// The red count of live particles at the foot of the screen, refreshed every frame.
void toggle_particles_count() {
  auto& s = panel_state();
  auto& rt = *globals().rt;
  // The text doubles as the switch: when it is there, the press takes away the listener and the
  // text and ends.
  if (s.particles_status_text) {
    rt.remove_stage(s.particles_listener);
    s.particles_listener = 0;
    s.particles_status_text->remove_self();
    s.particles_status_text.reset();
    return;
  }
  auto& stage = globals().stage;
  if (!stage) return;
  const Visible v = visible();
  auto t = std::make_shared<engine::display::Text>("PARTICLES: 0", "native.systemFontBold", 8);
  t->name = "particles_status_text";
  t->color = {1, 0, 0, 1};
  t->x = rt.screen().content_width() / 4;
  t->y = v.top + v.height - 8;
  stage->insert(t);
  s.particles_status_text = t;
  // The frame listener holds the text weakly, so it does not keep the text alive by itself.
  std::weak_ptr<engine::display::Text> weak = t;
  s.particles_listener = rt.on_enter_frame([weak](const engine::FrameInfo&) {
    if (auto text = weak.lock()) text->text = "PARTICLES: " + std::to_string(lib_particles::particles().particle_count());
  });
}

// The frame-rate meter at the foot of the screen, in red; a second press removes it.
void toggle_fps() {
  auto& s = panel_state();
  if (s.fps) {
    // The meter is ended through the class as well as through this pointer, since dropping the
    // pointer alone would not run destroy().
    fps::PerformanceOutput::destroy();
    s.fps.reset();
    return;
  }
  auto& stage = globals().stage;
  if (!stage) return;
  const Visible v = visible();
  s.fps = fps::PerformanceOutput::make();
  s.fps->group->x = v.left + 10;
  s.fps->group->y = v.top + v.height - 8;
  s.fps->framerate->color = {1, 0, 0, 1};
  // Inserted only when the meter's group has no parent yet.
  if (!s.fps->group->parent()) stage->insert(s.fps->group);
}

// What listens to the game's events and to every frame, printed between dashed rules.
void dump_runtime() {
  auto& rt = *globals().rt;
  const std::string rule(40, '-');
  engine::log::always("CF_LIB", rule);
  for (const auto& [name, n] : rt.bus().listener_table())
    engine::log::always("CF_LIB", "event " + name + ": " + std::to_string(n) + " listener(s)");
  engine::log::always("CF_LIB", rule);
  engine::log::always("CF_LIB", "enterFrame: " + std::to_string(rt.stage_count(engine::Stage::enter_frame)) + " listener(s), " +
                                    std::to_string(rt.stage_count(engine::Stage::late_enter_frame)) + " late");
  engine::log::always("CF_LIB", "timers pending: " + std::to_string(rt.timers().size()));
  engine::log::always("CF_LIB", rule);
}

void step_language(int step) {
  const Json& list = languages::list();
  const int n = int(list.size());
  if (n == 0) return;
  auto& session = globals().session;
  // The index counts from 1. A missing one, or one that is not a number, counts as 1.
  const Json idx = session.value("language_index", Json(1));
  int i = (idx.is_number() ? idx.get<int>() : 1) + step;
  // Wraps at both ends: with 12 languages, next from 12 gives 13 and so 1, and previous from 1
  // gives 0 and so 12.
  if (i > n) i = 1;
  if (i < 1) i = n;
  languages::set_language(i);
  // Follows set_language, so the session is saved after the change and not before it.
  utils::saveSession();
  const std::string name = list[i - 1].value("name_english", "");
  engine::log::always("CF_LIB", "set language to: " + name);
  // The label exists only while the stepper is on screen.
  if (auto& t = panel_state().l_t) t->text = name;
}

void toggle_languages() {
  auto& s = panel_state();
  auto& stage = globals().stage;
  // Any one of the three left over counts as on, so a press always clears the whole set before a
  // new one can be made.
  if (s.l_n || s.l_p || s.l_t) {
    for (auto* n : {&s.l_n, &s.l_p}) {
      if (*n) (*n)->remove_self();
      n->reset();
    }
    if (s.l_t) s.l_t->remove_self();
    s.l_t.reset();
    return;
  }
  // Checked only now, so the stepper can be taken away even when there is no stage.
  if (!stage) return;
  const Visible v = visible();
  const double right = v.left + v.width, bottom = v.top + v.height;
  auto arrow = [&](const char* name, double from_right, int step) {
    auto r = std::make_shared<engine::display::Rect>(20, 10, 5);
    r->name = name;
    r->fill = {1, 1, 0, 1};
    r->x = right - from_right;
    r->y = bottom - 6;
    // `step` is copied into the listener, which lives on after this call has returned.
    r->add_touch_listener([step](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchPhase::began) step_language(step);
      return true;
    });
    stage->insert(r);
    return r;
  };
  // The arrows are 20 wide and their places 25 apart, which leaves a gap of 5 between them.
  s.l_n = arrow("language_next", 50, 1);
  s.l_p = arrow("language_previous", 75, -1);
  const Json& list = languages::list();
  const Json idx = globals().session.value("language_index", Json(1));
  const int i = idx.is_number() ? idx.get<int>() : 1;
  // A stored index outside the list gives an empty label; list[i - 1] must not be reached with it.
  const std::string name = i >= 1 && i <= int(list.size()) ? list[i - 1].value("name_english", "") : "";
  s.l_t = std::make_shared<engine::display::Text>(name, "native.systemFontBold", 8);
  s.l_t->name = "language_label";
  s.l_t->color = {1, 1, 0, 1};
  // Anchored at its right edge, so a long language name grows to the left, away from the arrows.
  s.l_t->anchor_x = 1;
  s.l_t->x = right - 100;
  s.l_t->y = bottom - 6;
  stage->insert(s.l_t);
}

using Action = std::function<void(int value)>;

// The actions by entry name. "xp_inc" stands twice: the first adds 99, the later one 100.
Action action_for(const std::string& name, bool later_xp) {
  using namespace lib_stats;
  // The slots that "clothes" fills and "strip" empties. Wings and costume are not among them, so
  // both actions set those two to 0 themselves.
  static const std::vector<std::string> worn = {"clothes", "hat", "neck", "glasses", "shoes", "bottoms", "earings", "eyelashes", "necklace"};
  // The wardrobe list for each slot; only "hat" has a list of another name, "hats". A slot added
  // to `worn` needs a row here too, because at() throws on a missing key.
  static const std::map<std::string, std::string> list_of = {
      {"clothes", "clothes"}, {"hat", "hats"}, {"neck", "neck"}, {"glasses", "glasses"}, {"shoes", "shoes"}, {"bottoms", "bottoms"},
      {"earings", "earings"}, {"eyelashes", "eyelashes"}, {"necklace", "necklace"}, {"costume", "costume"}};
  // An amount to add that is meant to empty any stock. It relies on the quantity functions
  // stopping at their floor; the refills add it first, so that what they add next does not depend
  // on what was there.
  constexpr double kAll = -9999999999.0;
  // Built at the first call and shared by all later ones, so its functions may use only static or
  // constant names from here, not the arguments of one call.
  static const std::map<std::string, Action> actions = {
      {"lang_test",
       [](int) {
         auto* c = globals().composer;
         if (!c) return;
         if (c->current_name() == "language_test") c->goto_scene(c->previous_name());
         else if (c->has_scene("language_test")) c->goto_scene("language_test");
       }},
      {"challenges", [](int) { start_challenges(); }},
      {"native", [](int v) { native_dialog(v); }},
      {"languages", [](int) { toggle_languages(); }},
      {"particles_cnt", [](int) { toggle_particles_count(); }},
      {"mem_usage", [](int) { dev_aids::displayMemUsage(dev_aids::state().mem_running); }},
      {"fps", [](int) { toggle_fps(); }},
      {"ruller", [](int) { lib_debug_helper::new_ruller(); }},
      {"enter_frame", [](int) { dump_runtime(); }},
      {"scene_debug_ui",
       [](int) {
         auto* c = globals().composer;
         auto* scene = c ? c->current() : nullptr;
         if (!scene || !scene->debug_ui) return;
         // Flipped first, so debug_ui is told the new state.
         scene->scene_debug_ui_loaded = !scene->scene_debug_ui_loaded;
         scene->debug_ui(scene->scene_debug_ui_loaded);
       }},
      {"debug_mode",
       [](int) { globals().zerilo_settings["debug"] = !utils::is_true(globals().zerilo_settings, "debug"); }},
      {"debug_osd",
       [](int) { globals().zerilo_settings["debug_osd"] = !utils::is_true(globals().zerilo_settings, "debug_osd"); }},
      {"db_saving", [](int) { lib_stats::state().debug_save_disabled = !lib_stats::state().debug_save_disabled; }},
      {"toggle_char",
       [](int) {
         auto* s = room_scene();
         // Asks for the pet when the room has none and for its removal when it has one.
         if (s && s->get_game_handle()) s->add_scene_char(!s->get_game_handle()->character());
       }},
      {"toggle_zoom", [](int) { constants::set("debug_scaling", !(constants::get("debug_scaling") == true)); }},
      {"toggle_safe_zone",
       [](int) {
         // A desktop window has no notch or rounded corner: its safe area is the visible screen.
         toggle_mark(0, [] {
           // Read inside the inner function, so the outline fits the window as it is when the mark
           // is turned on.
           const Visible v = visible();
           return outline(v.width, v.height, v.left + v.width / 2, v.top + v.height / 2, {1, 0, 0, 1});
         });
       }},
      {"toggle_soft_button",
       [](int) {
         toggle_mark(1, [] {
           const Visible v = visible();
           auto r = std::make_shared<engine::display::Rect>(180, 5, 2);
           r->fill = {0, 0, 0, 0.5f};
           r->stroke = {0, 0, 0, 1};
           r->stroke_width = 2;
           r->x = v.left + v.width / 2;
           r->y = v.top + v.height - 10;
           return r;
         });
       }},
      {"toggle_safe_area",
       [](int) {
         toggle_mark(2, [] {
           const bool landscape = globals().zerilo_settings.value("orientation", "") == "landscape";
           return landscape ? outline(480, 320, 240, 160, {0, 1, 0, 1}) : outline(320, 480, 160, 240, {0, 1, 0, 1});
         });
       }},
      {"toggle_interface", [](int) { toggle_interface(); }},
      {"reset_game",
       [](int) {
         lib_backup::reset_game();
         // The panel is closed once the reset has been asked for, so that it does not cover the
         // game.
         if (auto& p = panel_state().panel) p->show(false);
       }},
      {"daily_reward_dialog",
       [](int) {
         if (auto& hud = home_lib_interface::main_interface()) hud->show_daily_reward_dialog(true);
       }},
      {"money_inc", [](int) { inc_stats_data("coins", 1000); }},
      {"money_dec", [](int) { set_stats_data("coins", 0); }},
      {"diamonds_inc", [](int) { inc_stats_data("diamonds", 100); }},
      {"diamonds_dec", [](int) { set_stats_data("diamonds", 0); }},
      {"food_inc",
       [](int) {
         // Food ids count from 1, so the last one equals the size and the loop includes it.
         for (std::size_t id = 1; id <= items_def_food::size(); ++id) {
           inc_food_qty(int(id), kAll);
           inc_food_qty(int(id), 10);
         }
       }},
      {"food_dec",
       [](int) {
         for (std::size_t id = 1; id <= items_def_food::size(); ++id) inc_food_qty(int(id), kAll);
       }},
      {"ingredients_inc",
       [](int) {
         for (int id = 1; id <= 31; ++id) {
           inc_ingredient_qty(id, kAll);
           inc_ingredient_qty(id, 3);
         }
       }},
      {"ingredients_dec",
       [](int) {
         for (int id = 1; id <= 31; ++id) inc_ingredient_qty(id, kAll);
       }},
      {"ingredients_grow_times",
       [](int) { clear_game_data({"ing_growing", "ing_last_times", "ing_latest_time", "ing_grow_queue", "ing_potions_queue"}); }},
      {"character",
       [](int v) {
         // `v` is the number on the button pressed, stored as it is.
         set_character_data("color", v);
         refresh_character();
       }},
      {"eyes",
       [](int v) {
         set_character_data("eyes_color", v);
         refresh_character();
       }},
      {"clothes",
       [](int) {
         // Each slot draws a number from 0 up to its list's length. 0 is what "strip" stores for a
         // bare slot, so an outfit may leave some slots empty.
         for (const auto& slot : worn)
           set_character_data(slot, draw(0, (long long)items_def_wardrobe::list(list_of.at(slot)).size()));
         set_character_data("wings", 0);
         set_character_data("costume", 0);
         refresh_character();
       }},
      {"strip",
       [](int) {
         for (const auto& slot : worn) set_character_data(slot, 0);
         set_character_data("costume", 0);
         set_character_data("wings", 0);
         refresh_character();
       }},
      {"costume",
       [](int) {
         // Only the costume is drawn; the other slots keep what they hold.
         set_character_data("costume", draw(0, (long long)items_def_wardrobe::list("costume").size()));
         refresh_character();
       }},
      {"heal",
       [](int) {
         set_game_data("sick", Json());
         // The stored value and the pet's own copy of it are both changed, the second through
         // refresh_character; with only one of them the pet and the saved state would disagree.
         set_game_data("is_dirty", false);
         refresh_character({{"is_dirty", false}});
       }},
      {"wc",
       [](int) {
         // Works as a switch: 0 when the need is already pressing, otherwise 100. An unknown
         // priority counts as not pressing.
         set_stats_data("wc", wc_priority().value_or(false) ? 0 : 100);
         refresh_character();
       }},
      {"set_dirty",
       [](int) {
         set_game_data("is_dirty", true);
         refresh_character({{"is_dirty", true}});
       }},
      {"sick",
       [](int v) {
         // The buttons give a disease's number but the table is keyed by name, so it is searched.
         // A number that no disease has changes nothing, though the pet is still refreshed.
         for (const auto& [name, d] : diseases_def())
           if (d.disease_id == v) set_disease(Json::array({name}), -50);
         refresh_character();
       }},
      {"add_trash",
       [](int) {
         if (auto* s = room_scene(); s && s->get_game_handle()) s->get_game_handle()->add_trash();
       }},
      {"clean_trash", [](int) { clear_game_data({"bedroom_trash", "livingroom_trash", "kitchen_trash", "bathroom_trash"}); }},
      {"load_prizes",
       [](int) {
         // The stored places and time are cleared before a new item is hidden, so that the old
         // ones do not count.
         clear_game_data({"prize_locations", "hidden_item_time"});
         if (auto* s = room_scene(); s && s->get_game_handle()) s->get_game_handle()->hide_item(1000);
       }},
      {"bathroom", [](int v) { set_room_parts("bathroom", v); }},
      {"kitchen", [](int v) { set_room_parts("kitchen", v); }},
      {"livingroom", [](int v) { set_room_parts("livingroom", v); }},
      {"bedroom", [](int v) { set_room_parts("bedroom", v); }},
      {"toggle_game",
       [](int) {
         auto* scene = room_scene();
         if (!scene) return;
         engine::scene::SceneEvent e;
         // The scene's game handle tells whether the room is built. destroy and create are called
         // on the scene directly, without the composer, so the same scene stays current and the
         // event carries only its name.
         if (scene->get_game_handle()) {
           e.name = "destroy";
           scene->destroy(e);
         } else {
           e.name = "create";
           scene->create(e);
         }
       }},
      {"gpgs_snapshots_load",
       [](int) {
         // A null backend covers another store's build, services that are not loaded and a service
         // of another kind; the press then does nothing.
         if (auto* gpgs = gpgs_backend()) gpgs->load_snapshots(true);
       }},
      {"gpgs_snapshots_dialog",
       [](int) {
         if (auto* gpgs = gpgs_backend()) gpgs->show_snapshots_dialog("");
       }},
      {"draw_mode", [](int) { toggle_draw_mode(); }},
      {"gpgs_achievement",
       [](int) {
         if (!game_services_on()) return;
         globals().gamenetworks->increment_achievement("achievement_card_master", 1);
       }},
      {"export_skin",
       [](int) {
         auto* scene = room_scene();
         auto pet = scene && scene->get_game_handle() ? scene->get_game_handle()->character() : nullptr;
         if (!pet || !pet->skin) return;
         Json attachments = Json::array();
         for (const auto& e : pet->skin->entries()) {
           Json a{{"slot", e.slot}, {"name", e.name}};
           // The slot's name is added only for an index the skeleton has; other attachments are
           // still written, with their number alone.
           if (pet->skeleton_data && e.slot >= 0 && std::size_t(e.slot) < pet->skeleton_data->slots.size())
             a["slot_name"] = pet->skeleton_data->slots[std::size_t(e.slot)].name;
           attachments.push_back(std::move(a));
         }
         utils::saveTable(Json{{"name", pet->skin->name()}, {"attachments", attachments}}, "current_skin.json");
       }},
      {"phone_call",
       [](int) {
         globals().rt->bus().post("stats_update",
                                  Json{{"action", "phone_call"}, {"anim_name", "random"}, {"id", 160}, {"to_setup", true}});
       }},
  };
  // Kept out of the static map, which would hold on to the `later_xp` of the first call and give
  // both entries the same amount.
  if (name == "xp_inc") return [later_xp](int) { lib_stats::inc_stats_data("progress", later_xp ? 100 : 99, true); };
  auto it = actions.find(name);
  // A name without an action gives an empty function, which run() tests before calling.
  return it == actions.end() ? Action{} : it->second;
}

std::vector<Action>& bound_actions() { return panel_state().actions; }

// Makes one action for each entry, breaks included, so that an index in one list fits the other.
// For "xp_inc" the flag is still false at the first entry, which adds 99, and true at the second,
// which adds 100.
void bind_actions() {
  auto& a = bound_actions();
  if (!a.empty()) return;
  bool seen_xp = false;
  for (const auto& e : entries()) {
    a.push_back(action_for(e.name, seen_xp && e.name == "xp_inc"));
    if (e.name == "xp_inc") seen_xp = true;
  }
}

std::shared_ptr<engine::display::Text> label_text(const std::string& text, double size, Color c) {
  auto t = std::make_shared<engine::display::Text>(text, "native.systemFontBold", size);
  t->color = c;
  return t;
}

}  // namespace

const Theme& theme() {
  // Read once, at the first call. A colour missing from the table becomes black.
  static const Theme t = [] {
    const Json& g = table()["theme"]["green"];
    auto c = [&](const char* k) { return utils::rgb2kel(g.value(k, Json::array({0, 0, 0}))); };
    return Theme{c("bg"), c("stroke"), c("logo"), c("handle")};
  }();
  return t;
}

const std::vector<Entry>& entries() {
  // Built once and not changed afterwards, so references to its elements stay valid; load_menu
  // depends on that.
  static const std::vector<Entry> list = [] {
    std::vector<Entry> out;
    for (const auto& e : table().value("entries", Json::array())) {
      Entry x;
      x.name = e.value("name", "");
      x.label = e.value("label", "");
      x.kind = e.value("kind", "button");
      // Only the number of ids is kept; the buttons are numbered 1 to `ids` whatever the table
      // lists.
      if (auto it = e.find("ids"); it != e.end() && it->is_array()) x.ids = int(it->size());
      out.push_back(std::move(x));
    }
    return out;
  }();
  return list;
}

// Gives the first match, so "xp_inc", which stands twice, is found at its earlier place; -1 when
// there is none.
int index_of(const std::string& name) {
  const auto& list = entries();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return int(i);
  return -1;
}

// `c` is the next column, 1 to 3. Four buttons stand at 0, 110 and 220 in the first row and at 0
// in the next, 19 lower. A break opens a row and leaves the column free, so the entry after it
// starts that same row. A slot is made for a break too, so the result has the same indexes as the
// list.
std::vector<Slot> layout(const std::vector<Entry>& list, const std::function<double(const Entry&)>& caption_width) {
  std::vector<Slot> out;
  int c = 1;
  double y = 0;
  bool first = true;
  for (const auto& e : list) {
    const bool set = e.kind == "button_set", brk = e.kind == "break";
    // The first entry stands in the first row, whatever its kind.
    if (!first && (c > 3 || set || brk)) {
      c = 1;
      y += 19;
    }
    first = false;
    Slot s{0, y};
    if (set) {
      // The numbered buttons start 10 past the caption, and at 110 at the least: a caption 80 wide
      // gives 110, one 130 wide gives 140.
      s.left = std::max(100.0, caption_width(e)) + 10;
      // Raised to 4 below, so whatever follows a set starts a new row.
      c = 3;
    } else if (!brk) {
      s.left = (c - 1) * 110.0;
    }
    if (!brk) ++c;
    out.push_back(s);
  }
  return out;
}

void Panel::create() {
  const Theme& th = theme();
  side_panel::Look look;
  look.frame_width = visible().width - 80;
  look.frame_fill = th.bg;
  look.stroke = th.stroke;
  look.glyph = th.logo;
  look.handle = th.handle;
  look.ms_per_unit = 1 / 0.75;
  // Open, the whole frame stands in the view, its border too.
  look.open_overhang = -2;
  // Given as a function beside the fixed width above, so the width can be worked out again when
  // the visible area changes.
  frame_width_now = [] { return visible().width - 80; };
  build(look);
  load_menu();
}

void Panel::load_menu() {
  auto view = add_menu("cf_debug_menu");
  bind_actions();
  const auto& list = entries();
  // Filled while layout() measures the captions, so each text is made once, measured there and
  // then placed below.
  std::vector<std::shared_ptr<engine::display::Text>> captions(list.size());
  const Color caption_colour = color(theme().handle);
  const auto slots = layout(list, [&](const Entry& e) {
    // The index comes from the entry's address, so layout() must hand over the list's own elements
    // and not copies.
    const std::size_t i = std::size_t(&e - list.data());
    captions[i] = label_text(e.label, 10, caption_colour);
    return captions[i]->width();
  });
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Entry& e = list[i];
    const Slot& s = slots[i];
    if (e.kind == "break") continue;
    if (e.kind == "button") {
      // The button keeps the entry's index, which run() looks up again at the press.
      add_button(e.name, e.label, 100, s.left, s.top, [i] { run(i); });
      continue;
    }
    // Only a "button_set" has a caption here, because layout() measures no other kind. A new kind
    // needs its own branch above this point.
    auto& cap = captions[i];
    cap->name = e.name + "_caption";
    cap->anchor_x = 0;
    cap->anchor_y = 1;
    cap->y = s.top + 14;
    view->insert(cap);
    for (int n = 1; n <= e.ids; ++n) {
      const std::string id = e.name + "_" + std::to_string(n);
      // Buttons 14 wide stand 19 apart: a set whose left is 110 has them at 110, 129, 148 and so
      // on. A button's name is the entry's with its number, such as "eyes_2".
      add_button(id, std::to_string(n), 14, s.left + (n - 1) * 19, s.top, [i, n] { run(i, n); });
    }
  }
}

void run(std::size_t index, int value) {
  // Needed here as well as in load_menu, so an entry can be run before the panel has been built.
  bind_actions();
  const auto& list = entries();
  if (index >= list.size()) return;
  const Entry& e = list[index];
  // Only a numbered button gives a value above 0.
  if (value > 0) debug(e.name + "_" + std::to_string(value));
  const auto& a = bound_actions()[index];
  // An entry without an action just writes its label to the log, if debug lines are on.
  if (!a) {
    debug(e.label);
    return;
  }
  a(value);
}

const PanelPtr& panel() { return panel_state().panel; }
int challenge_counter() { return panel_state().challenge_counter; }

void init() {
  auto& s = panel_state();
  if (s.panel) return;
  auto& stage = globals().stage;
  // With no stage yet nothing is kept, so a later init() can still build the panel.
  if (!stage) return;
  s.panel = std::make_shared<Panel>();
  s.panel->name = "cf_debug_panel";
  stage->insert(s.panel);
  s.panel->create();
  const Visible v = visible();
  s.panel->y = v.top + v.height / 2;
  bring_to_front(s.panel.get());
}

void load() {
  auto& s = panel_state();
  if (s.loaded) return;
  // Set before init() and whether or not a panel comes of it: a second load() returns at once, and
  // only init() can then build a missing panel.
  s.loaded = true;
  // Taken once, before the first debug line. The "debug_mode" entry changes the setting later but
  // not this copy, so this panel's own debug lines stay as they were at load.
  s.debug_at_load = utils::is_true(globals().zerilo_settings, "debug");
  init();
  debug("debug panel loaded");
}
bool loaded() { return panel_state().loaded; }

#endif

}  // namespace game::cf_debug_lib
