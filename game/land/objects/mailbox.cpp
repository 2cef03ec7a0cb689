/*
 * Keeps the letter cycle in saved game data and ties it to the mailbox object. `letter` holds the
 * kind now waiting, `letter_next` the time before which nothing new comes, and `letter_queue` the
 * rest of the cycle. Building a mailbox may take the next kind from the queue; opening the letter
 * clears it and starts the wait for the following one. The spa house part is separate and ties a
 * bubble effect to its object's life.
 */
#include "game/land/objects/mailbox.hpp"

#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

// The kind's record of `letter_types` (1-based), or null.
const Json* letter_type(const Json* v) {
  // Kinds count from 1, so 2 reads entry 1 of the array; 0, a kind past the end or a value that is
  // no integer gives null.
  if (!v || !v->is_number_integer()) return nullptr;
  const Json& types = constants::get("letter_types");
  const int i = v->get<int>();
  if (!types.is_array() || i < 1 || std::size_t(i) > types.size()) return nullptr;
  return &types[std::size_t(i - 1)];
}

std::string type_name(const Json* type) { return type && type->is_object() ? type->value("name", std::string()) : ""; }

}  // namespace

namespace mailbox {

// Also clears the waiting letter, so callers must have read what they need from it before. A kind
// without its own wait uses 86400 seconds, one day.
void set_next_delivery(int type) {
  const Json index = type;
  const Json* t = letter_type(&index);
  if (!t) return;
  lib_stats::set_game_data("letter_next", lib_stats::now() + t->value("next_delivery_after", 86400.0));
  lib_stats::set_game_data("letter", Json());
}

// Takes one kind per call once the wait is over. With {2, 1} queued, the first call stores 2 and
// leaves {1}.
bool check_delivery() {
  const double now = lib_stats::now();
  const Json* next = lib_stats::get_game_data("letter_next");
  if (next && next->is_number() && next->get<double>() > now) return false;
  const Json* saved = lib_stats::get_game_data("letter_queue");
  Json queue = saved && saved->is_array() ? *saved : Json::array();
  if (queue.empty()) {
    const Json& schedule = constants::get("delivery_schedule");
    queue = schedule.is_array() && !schedule.empty() ? schedule : Json::array({2, 3, 1, 3});
  }
  const Json type = queue[0];
  queue.erase(queue.begin());
  lib_stats::set_game_data("letter_queue", queue);
  lib_stats::set_game_data("letter", type);
  // Kind 1 means no letter this time: its wait starts at once and the box stays empty.
  if (type.is_number_integer() && type.get<int>() == 1) {
    set_next_delivery(1);
    return false;
  }
  return true;
}

}  // namespace mailbox

void remove_letter(MapObject& object) {
  object.destroy_item("letter");
  // Its parts still report touches; the object no longer takes them.
  object.enabled = false;
  object.props["has_letter"] = false;
}

void check_mailbox(MapObject& object) {
  auto hud = home_lib_interface::main_interface();
  if (!hud) return;
  const Json* letter = lib_stats::get_game_data("letter", true);
  const Json* type = letter_type(letter);
  const Json first = Json(1);
  if (!type || type_name(type) == type_name(letter_type(&first))) return;
  // Kind and name are copied before set_next_delivery clears the saved letter.
  const int kind = letter->get<int>();
  const std::string name = type_name(type);
  remove_letter(object);
  mailbox::set_next_delivery(kind);
  hud->show_letter_dialog(true, name);
}

void add_mailbox_functions(World&, MapObject& object) {
  const Json* letter = lib_stats::get_game_data("letter");
  const bool waiting = letter && letter->is_number_integer() && letter->get<int>() != 1;
  // A waiting letter skips check_delivery, so repeated visits do not use up the queue.
  if (waiting || mailbox::check_delivery()) {
    // The template keeps the letter hidden; it shows only while one waits.
    if (auto it = object.items.find("letter"); it != object.items.end() && it->second) it->second->is_visible = true;
    object.props["has_letter"] = true;
    return;
  }
  remove_letter(object);
}

void add_spa_functions(World&, MapObject& object) {
  auto layer = object.add_layer("particles");
  layer->remove_self();
  // Reinserted as the first child, ahead of the object's other parts.
  object.insert(std::size_t(0), layer);
  lib_particles::Options o;
  o.x = -57;
  o.y = -130;
  o.group = layer;
  o.play = true;
  lib_particles::spa_house_bubbles(o);
  auto orig = object.on_destroy;
  object.on_destroy = [orig] {
    lib_particles::Options gone;
    gone.destroy = true;
    lib_particles::spa_house_bubbles(gone);
    if (orig) orig();
  };
}

}  // namespace game::land
