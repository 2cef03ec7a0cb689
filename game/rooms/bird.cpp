/*
 * Builds an animated bird from skeleton data and dresses it in a catalogue skin. A variant id is
 * turned into a skin name, and that name picks the folder each attachment's image is loaded from.
 * The factory installs its hooks on the object before creating it; they choose the images, gate
 * the event sounds, release feathers on an animation event and pass touches on. They hold the bird
 * weakly, so none of them keeps it alive.
 */
#include "game/rooms/bird.hpp"

#include "engine/display/node.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/state/home_lib_inventory.hpp"

namespace game::home_lib_inventory {

// The fixed names are tested first, so they ignore the skin. With skin "3", "2/a" gives "2/a.png"
// and "a" gives "3/a.png".
std::string bird_image(const std::string& name, const std::string& skin) {
  if (name == "legs" || name == "eyes_on") return std::string(kBirdImages) + "0/" + name + ".png";
  if (name.size() > 1 && name[1] == '/') return std::string(kBirdImages) + name + ".png";
  return std::string(kBirdImages) + skin + "/" + name + ".png";
}

// Accepts a skin written as text or as a whole number, so 4 and "4" name the same folder. Anything
// else falls back to "1", and only a missing row is logged.
std::string bird_skin(int id) {
  const Json& row = variant_row(def_list("livingroom_bird"), id);
  if (row.is_object() && row.contains("skin")) {
    const Json& s = row["skin"];
    if (s.is_string()) return s.get<std::string>();
    if (s.is_number_integer()) return std::to_string(s.get<int>());
  }
  if (!row.is_object()) log("livingroom_bird has no row " + std::to_string(id) + ", skin 1");
  return "1";
}

void Bird::set(int wanted) {
  id = wanted;
  // Stored before set_skin() because the image hook reads curr_skin_name to choose the folder.
  curr_skin_name = bird_skin(wanted);
  set_skin(curr_skin_name);
}

bool Bird::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began && callback) callback(e);
  return true;
}

BirdPtr new_bird(const Json& params, engine::display::Group* group, engine::display::GroupPtr particles_layer,
                 std::function<void(const engine::TouchEvent&)> callback) {
  auto b = std::make_shared<Bird>();
  // An id that is not a whole number counts as 1, so the text "2" gives variant 1.
  const int id = params.is_object() && params.value("id", Json(1)).is_number_integer() ? params.value("id", 1) : 1;
  lib_object_spine::Params p;
  p.json_filename = std::string(kBirdImages) + "bird_skeleton";
  p.animation_mode = "sequences";
  p.animations_filename = std::string(kHomeImages) + "livingroom/bird/def_animations_bird";
  p.sequences_filename = std::string(kHomeImages) + "livingroom/bird/def_sequences_bird";
  p.events_filename = "def_events_bird";
  p.animations_event_name = "bird_animation_event";
  p.play_event_sounds = true;
  p.skip_off_screen_check = true;
  p.x = params.is_object() ? params.value("x", 0.0) : 0;
  p.y = params.is_object() ? params.value("y", 0.0) : 0;
  std::weak_ptr<Bird> wb = b;
  p.create_image = [wb](const engine::skeleton::Slot&, const engine::skeleton::RegionAttachment& a) {
    auto s = wb.lock();
    const std::string skin = s ? s->curr_skin_name : "1";
    return std::make_shared<engine::display::Image>(bird_image(a.image_name(), skin), a.width, a.height);
  };
  lib_object_spine::init_spine_object(b, p);
  b->name = "bird";
  b->callback = std::move(callback);
  b->particles_layer = particles_layer;
  // Set ahead of create(), so images made before on_create runs already come from the right
  // folder.
  b->curr_skin_name = bird_skin(id);
  b->play_spine_event_sound_condition = [wb] {
    auto s = wb.lock();
    return s && engine::display::shown_in_tree(*s);
  };
  b->on_spine_event = [wb](const lib_object_spine::SpineEvent& e) {
    auto s = wb.lock();
    if (!s || e.phase != "onEvent" || e.event_name != "b_particle" || !s->skeleton) return;
    auto* eyes = s->skeleton->find_bone("eyes");
    if (!eyes) return;
    lib_particles::Options o;
    o.x = s->x + eyes->world_x;
    // World y in the skeleton grows upwards and display y downwards, hence the minus: a bird at y
    // 200 with its eyes at 30 sheds feathers at 170.
    o.y = s->y - eyes->world_y;
    o.group = s->particles_layer.lock();
    if (!o.group && s->parent()) o.group = std::static_pointer_cast<engine::display::Group>(s->parent()->shared_from_this());
    o.play = true;
    o.feather_id = s->id;
    lib_particles::bird_feathers(o);
  };
  b->on_create = [wb, id] {
    auto s = wb.lock();
    if (!s) return;
    s->set(id);
    s->start(true);
    if (s->callback) {
      s->add_touch_listener([wb](const engine::TouchEvent& e) {
        auto me = wb.lock();
        return me && !me->destroyed() && me->touch(e);
      });
      s->enabled = true;
    }
  };
  // The handler already installed is kept and called after the feathers are cleared, so this
  // wrapping has to come after init_spine_object().
  auto base_destroy = b->on_destroy;
  b->on_destroy = [base_destroy] {
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::bird_feathers(o);
    if (base_destroy) base_destroy();
  };
  b->create();
  if (group) group->insert(b);
  return b;
}

}  // namespace game::home_lib_inventory
