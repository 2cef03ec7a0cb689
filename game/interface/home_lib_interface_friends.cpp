// The HUD's side of friend visits: the visit button, leaving a friend's home (home or on to
// the next friend), and the visit layout with the friend's title and the next-friend button.
#include <algorithm>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/text.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {

engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
const char* const k_friend_rooms[] = {"home_bathroom", "home_kitchen", "home_livingroom", "home_bedroom"};

// Draws the visits left before a friend is sick, once per row of visits, then counts one down.
void count_visit() {
  Json& scratch = lib_stats::state().scratch;
  const Json row = scratch.value("friends_in_a_row", Json());
  scratch["friends_in_a_row"] = (row.is_number() ? row.get<long long>() : 0) + 1;
  if (!scratch.contains("friend_counter") || !scratch["friend_counter"].is_number()) {
    const Json& range = constants::get("get_sick_on_visit_min_count");
    long long lo = 3, hi = 6;
    if (range.is_array() && range.size() == 2 && range[0].is_number() && range[1].is_number()) {
      lo = range[0].get<long long>();
      hi = std::max(lo, range[1].get<long long>());
    }
    scratch["friend_counter"] = rt().random()(lo, hi);
  }
  scratch["friend_counter"] = scratch["friend_counter"].get<long long>() - 1;
}

// The friend's title: the round white text box with the friend icon, anchored at its left middle.
NodePtr friend_title(engine::display::Group& layer, double x, double y) {
  auto box = new_ui_text_box({{"def_id", "round_white"}, {"icon_id", "friend"}, {"text_id", "friend"}});
  box->name = "friend_info";
  box->set_anchor(0, 0.5);
  box->x = x;
  box->y = y;
  layer.insert(box);
  return box;
}

// Runs `step` through the tiredness gate in its "friend" mode. The step answers the router's
// place of the scene it goes to (0: none); that answer counts only when the gate let the step
// through before returning; a step after a potion runs later, on its own.
int through_gate(Interface& hud, bool force, std::function<int(Interface&, bool at_once)> step) {
  auto inside = std::make_shared<bool>(true);
  auto result = std::make_shared<int>(0);
  std::weak_ptr<engine::display::Node> self = hud.weak_from_this();
  hud.check_can_play_minigame(
      [self, inside, result, step] {
        auto h = std::static_pointer_cast<Interface>(self.lock());
        if (!h || h->destroyed()) return;
        const int place = step(*h, *inside);
        if (*inside) *result = place;
      },
      force, "friend");
  *inside = false;
  return *result;
}

}  // namespace

bool Interface::start_friend_visit(const Json& target, int& to) {
  const bool next = utils::text_field(target, "mode") == "next_friend";
  const int place = through_gate(*this, next, [next](Interface& hud, bool at_once) {
    Fields& f = fields();
    const auto& ring = scenes_num_def();
    std::vector<std::string> rooms;
    for (const char* r : k_friend_rooms)
      if (ring.count(r) && (next || r != f.current_scene)) rooms.emplace_back(r);
    if (rooms.empty()) {
      LOG.always("no room of a friend can be visited");
      return 0;
    }
    count_visit();
    lib_stats::visit_friend(true);
    hud.check_visit_friend_mode();
    const std::string pick = rooms[static_cast<std::size_t>(rt().random()(0, static_cast<long long>(rooms.size()) - 1))];
    lib_stats::set_game_data("friends_room", pick, true);
    const std::string from = f.current_scene;
    f.current_scene = pick;
    if (!hud.change_scene(pick, "fade", 250)) {
      // Nothing opened: the player stays home.
      lib_stats::visit_friend(false);
      lib_stats::set_game_data("friends_room", Json(), true);
      f.current_scene = from;
      hud.check_visit_friend_mode();
      if (!at_once) hud.enable(true);
      return 0;
    }
    rt().bus().post("daily_challenge", Json{{"task", "friend_visit"}});
    if (!at_once) hud.hide_shop_buttons();
    return ring.at(pick);
  });
  if (place == 0) return false;
  to = place;
  return true;
}

bool Interface::leave_friend_visit(const Json& target, int& to) {
  const bool next = utils::is_true(target, "next_friend");
  const int place = through_gate(*this, !next, [next](Interface& hud, bool) {
    hud.show_layers({"home_menu", "visit_friend"}, false);
    rt().bus().post("stats_update", Json{{"action", "friend_visit_end"}, {"event_id", lib_stats::kMainCharacter}});
    const Json* saved = lib_stats::get_game_data("room", true);
    std::string home = saved && saved->is_string() ? saved->get<std::string>() : "";
    const auto& ring = scenes_num_def();
    if (!ring.count(home)) home = "home_livingroom";
    hud.cancel_timer("next_friend_timer");
    hud.timers.set("next_friend_timer", lib_object::timers().after(1500, hud.guard([h = &hud, next, home](const engine::TimerEvent&) {
      h->timers.erase("next_friend_timer");
      lib_stats::visit_friend(false);
      lib_stats::set_game_data("friends_room", Json(), true);
      fields().current_scene = home;
      auto* sm = game::globals().composer;
      engine::scene::GotoOptions o;
      o.effect = "crossFade";
      o.time = 50;
      o.params = Json{{"next_friend", next}};
      if (!sm || !sm->has_scene("home_visit_friend") || !sm->goto_scene("home_visit_friend", o)) {
        LOG.always("scene home_visit_friend cannot be opened");
        h->check_visit_friend_mode();
        h->enable(true);
      }
      // Going home: the need bars mark the player's own room again.
      if (!next)
        if (auto it = h->items.find("status"); it != h->items.end())
          if (auto menu = std::dynamic_pointer_cast<StatusMenu>(it->second)) menu->activate(home);
    })));
    return ring.count(home) ? ring.at(home) : 1;
  });
  if (place == 0) return false;
  to = place;
  return true;
}

void Interface::check_visit_friend_mode() {
  destroy_item("friend_info");
  destroy_item("button_next_friend");
  if (lib_stats::state().friend_mode) {
    show_layers({"other", "status", "shop_menu", "shop"}, false);
    show_layers({"visit_friend", "home_menu"}, true);
    auto home = items.count("button_close") ? items["button_close"] : nullptr;
    const double hx = home ? home->x : 25, hy = home ? home->y : 25;
    double nx = hx + 33;
    auto& layer = *layers.at("visit_friend");
    if (utils::text_field(game::globals().zerilo_settings, "ui_direction") != "vertical") {
      auto title = friend_title(layer, hx + 16.5, hy);
      items["friend_info"] = title;
      const auto b = title->content_bounds();
      double right = 0, unused = 0;
      layer.content_to_local(b.x_max, b.y_min, right, unused);
      nx = right + 16.5;
    }
    add_button("button_next_friend", "visit_friend", "ui_r_next.png", 35, 35, nx, hy,
               {{"name", "button_close"}, {"next_friend", true}});
  } else {
    show_layer("visit_friend", false);
    if (!fields().shop_mode) show_layers({"other", "status"}, true);
    show_layer("shop_menu", true);
  }
  show_layer("next_prev", true);
}

}  // namespace game::home_lib_interface
