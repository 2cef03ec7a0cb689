// Phone calls: after a call in an idle clip the pet wishes for a place, or for a mini-game
// drawn from a bag that is refilled once it is empty.
#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/character/lib_character_speech.hpp"
#include "game/core/globals.hpp"
#include "game/core/minigames_def.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {

void Character::stop_phone_calls() {
  if (phone_listener_) rt().bus().remove(phone_listener_);
  phone_listener_ = 0;
}

std::vector<std::string> build_phone_minigames() {
  std::vector<std::string> out;
  const auto& keys = speech_tables().phone_minigames;
  const double level = lib_stats::stat("level");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto* d = minigames_def::at(int(i + 1));
    if (!d) {
      // A missing row leaves that game out instead of breaking the whole bag.
      engine::log::always("LIB_CHARACTER", "no mini-game definition " + std::to_string(i + 1) + " for the phone wish \"" +
                                               keys[i] + "\"; left out");
      continue;
    }
    if (lib_stats::is_minigame_owned(d->scene_name) || (d->locked && level >= *d->locked)) out.push_back(keys[i]);
  }
  return out;
}

namespace {

// The saved bag, or nothing when it is absent or of a wrong form (an old save, an import).
std::optional<std::vector<std::string>> saved_bag() {
  const Json* v = lib_stats::get_game_data("phone_minigames");
  if (!v || !v->is_array() || v->empty()) return std::nullopt;
  const auto& keys = speech_tables().phone_minigames;
  std::vector<std::string> bag;
  for (const auto& k : *v) {
    if (!k.is_string() || std::find(keys.begin(), keys.end(), k.get<std::string>()) == keys.end()) return std::nullopt;
    bag.push_back(k.get<std::string>());
  }
  return bag;
}

}  // namespace

void Character::phone_call(const Json& event) {
  if (!event.is_object() || event.value("event_id", "") != event_id) return;
  mute();
  if (event.value("phase", "") != "ended") return;
  const std::string caller = event.value("caller", "");
  auto stop_walks = [this] {
    cancel_timer("random_walk");
    can_random_walk = false;
  };
  static const std::map<std::string, std::string> places{
      {"friend", "friend"}, {"fitness", "gym"}, {"disco", "disco"}, {"school", "school"}, {"drawing", "drawing"}};
  if (auto it = places.find(caller); it != places.end()) {
    stop_walks();
    speak(it->second);
  } else if (caller == "music_room") {
    stop_walks();
    speak(rt().random()(1, 2) == 1 ? "piano" : "drums");
  } else if (caller == "mng") {
    auto bag = saved_bag();
    if (!bag) bag = build_phone_minigames();
    if (bag->empty()) return;
    const auto pick = std::size_t(rt().random()(1, (long long)bag->size()) - 1);
    const std::string key = (*bag)[pick];
    bag->erase(bag->begin() + std::ptrdiff_t(pick));
    lib_stats::set_game_data("phone_minigames", Json(*bag));
    stop_walks();
    speak(key);
  }
}

}  // namespace game::lib_character
