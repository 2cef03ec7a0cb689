/*
 * Builds and directs the extra characters that stand about on the land. new_character makes one
 * with a random look and with walking, talking and touch switched off; set_character_skin then
 * gives it a named look and voice from a fixed table. Clips are not played directly but posted on
 * the bus as stats_update events, addressed by the character's event_id. Their voices share one
 * audio channel, whose pitch is set with the skin and put back when a character is destroyed.
 */
#include "game/land/objects/land_character.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/audio/audio.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/rooms/friend_visits.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/event_callbacks.hpp"

namespace game::land {

namespace {

// The arguments are plain integers matched by position, so swapping two of them compiles and gives
// a wrong look. Slots without an argument are set to 0.
Json look_skin(int color, int eyes_color, int eyelashes, int clothes, int bottoms, int shoes, int hat, int glasses,
               int necklace) {
  return Json{{"color", color},     {"eyes_color", eyes_color}, {"eyelashes", eyelashes}, {"clothes", clothes},
              {"bottoms", bottoms}, {"shoes", shoes},           {"hat", hat},             {"glasses", glasses},
              {"neck", 0},          {"necklace", necklace},     {"earings", 0},           {"costume", 0},
              {"wings", 0}};
}

}  // namespace

const std::vector<CharacterLook>& character_looks() {
  // Built once and never changed, so the pointers handed out by character_look stay valid. Empty
  // volume and pitch fields leave the choice to the defaults in set_character_skin.
  static const std::vector<CharacterLook> rows = {
      {"oskar", look_skin(6, 2, 0, 63, 20, 0, 10, 11, 0), {"oskar"}, "male", std::nullopt, std::nullopt},
      {"mrs_oskar", look_skin(9, 1, 1, 47, 0, 7, 75, 0, 0), {"oskar"}, "female", std::nullopt, std::nullopt},
      {"pim", look_skin(10, 7, 0, 0, 18, 32, 2, 0, 13), {"pim"}, "male", std::nullopt, std::nullopt},
      {"pim_2", look_skin(2, 1, 0, 19, 0, 0, 120, 8, 7), {"pim"}, "male", std::nullopt, std::nullopt},
      {"pim_3", look_skin(9, 5, 1, 67, 0, 8, 93, 30, 0), {"pim"}, "female", std::nullopt, std::nullopt},
      {"tessa", look_skin(9, 9, 1, 26, 0, 8, 17, 0, 0), {"tessa"}, "female", std::nullopt, std::nullopt},
      {"tessa_2", look_skin(6, 4, 0, 38, 0, 0, 27, 0, 0), {"tessa"}, "male", std::nullopt, std::nullopt},
      // The archer by the archery range: green clothes and a hat.
      {"robin", look_skin(3, 4, 0, 12, 5, 2, 4, 0, 0), {"robin"}, "male", std::nullopt, std::nullopt},
  };
  return rows;
}

namespace {

// The three keys are written over whatever extra holds under the same names.
void send(const std::string& event_id, const std::string& clip, Json extra = Json::object()) {
  extra["action"] = "extra_character_animation";
  extra["event_id"] = event_id;
  extra["animation"] = Json{{"anim_name", clip}, {"to_setup", true}};
  rt().bus().post("stats_update", extra);
}

}  // namespace

const CharacterLook* character_look(const std::string& name) {
  for (const auto& l : character_looks())
    if (l.name == name) return &l;
  return nullptr;
}

// An unknown name gets a random friend's look, volume 0.3 and pitch 1.2, and keeps its present
// voice id. A known one without its own pitch gets 0.9 if male, else 1.2.
void LandCharacter::set_character_skin(const std::string& name) {
  const CharacterLook* look = character_look(name);
  custom_skin_data = look ? look->skin : home_lib_inventory::generate_friends_looks();
  refresh_skin_data();
  set_full_skin();
  events_sound_volume = look && look->volume ? *look->volume : 0.3;
  if (look) events_sound_id = look->voice;
  set_pitch(look && look->pitch ? *look->pitch : (look && look->voice == "male" ? 0.9 : 1.2));
}

void LandCharacter::start_animation(const std::string& name) {
  const CharacterLook* look = character_look(name);
  // Played when the name is unknown or has no clips. The random pick counts from 1, hence the 1
  // taken off for the index.
  std::string clip = "idle";
  if (look && !look->animations.empty())
    clip = look->animations[std::size_t(rt().random()((long long)look->animations.size()) - 1)];
  send(event_id, clip, Json{{"random_walk", true}});
}

// The pitch belongs to the shared channel, not to this character, so the last call counts for all
// who speak on it.
void LandCharacter::set_pitch(double pitch) {
  if (!settings::flag(globals().zerilo_settings, "allow_pitch")) return;
  if (auto* a = sounds::audio()) a->set_pitch(kExtraCharacterChannel, pitch);
}

void LandCharacter::say_hello(const std::string& name, std::optional<int> direction) {
  walk_to(std::nullopt, false, true);
  // Sets the facing while keeping the size: -0.8 with direction 1 becomes 0.8. The direction must
  // be 1 or -1, as another value would change the scale.
  if (direction) x_scale = std::fabs(x_scale) * *direction;
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  // When the greeting ends the character goes back to its own clips, unless it has been destroyed
  // meanwhile.
  Json done = event_callbacks::add([w, name](Json&) {
    auto c = std::static_pointer_cast<LandCharacter>(w.lock());
    if (c && !c->destroyed()) c->start_animation(name);
  });
  send(event_id, "world_hello", Json{{"anim_callback", done}});
}

LandCharacterPtr new_character(const Json& params) {
  std::string id = params.is_object() ? params.value("name", std::string()) : std::string();
  // Without a name the id is made from the clock: at 12.5 ms it is char_125000. It must be unique,
  // since events find the character by it.
  if (id.empty()) id = "char_" + std::to_string((long long)(10000 * rt().time_ms()));
  lib_character::Options o;
  o.event_id = id;
  o.custom_skin_data = home_lib_inventory::generate_friends_looks();
  o.force_no_follow_eyes = true;
  o.cant_walk = true;
  o.cant_talk = true;
  o.char_touch = false;
  o.force_no_touch = true;
  o.no_autoplay = true;
  o.force_no_update = true;
  o.skip_off_screen_check = false;
  auto c = std::make_shared<LandCharacter>();
  c->setup(o);
  c->idx = id;
  c->events_sound_channel = kExtraCharacterChannel;
  c->original_sound_event_id = true;
  c->set_char_shadow("show", false);
  std::weak_ptr<engine::display::Node> w = c;
  auto own = c->on_destroy;
  // Puts the shared channel back to normal pitch for whoever speaks next, then runs the handler
  // set up earlier. The pointer is weak because the handler is stored on the character itself.
  c->on_destroy = [w, own] {
    if (auto self = std::static_pointer_cast<LandCharacter>(w.lock())) self->set_pitch(1);
    if (own) own();
  };
  return c;
}

}  // namespace game::land
