#pragma once
// The sauna, "spa_sauna": a warm steam room with hot stones that glow and steam, a fog that
// rises and clears, the pet and a second dog on a bench, and a sandglass on the wall. Every
// clip of either dog is a sauna pet action; at rest every second idle clip is a random one.
#include <memory>
#include <optional>
#include <string>

#include "game/character/lib_character.hpp"
#include "game/spa/spa_frame.hpp"

namespace game::spa {

const Json& sauna_data();

class SaunaRoom : public lib_object::LibObject {
 public:
  bool is_shower_on = false;
  int idle_count = 0, extra_idle_count = 0;
  std::string empty_towel;

  std::shared_ptr<lib_character::Character> dog(bool extra) const;
  // Requests a clip for the pet, or for the second dog when extra.
  void set_character_animation(const std::string& name = "sauna_idle", bool force = false, bool extra = false);
  // Steam from the stones in the colour poured (0..255, a missing channel 255), or none.
  void steam(bool on, double x = 0, std::optional<double> r = std::nullopt, std::optional<double> g = std::nullopt,
             std::optional<double> b = std::nullopt);
  void set_fog_color(std::optional<double> r, std::optional<double> g, std::optional<double> b);
  void show_fog(bool on);
  void turn_clock();
  // Tips the shower bucket (on) or rights it; ignored while a turn is under way.
  void turn_shower(bool on);
  // The two puddles around the drain spread (on) or drain away.
  void shower_water(bool on);
  // The pet's cold shower, while the bucket pours and the pet stands under it.
  void character_under_shower_animation();
  void add_extra_character();
  void start_sweat(bool extra);
  // The second dog's idle loop, called once at creation and then by each of its clips' ends.
  void extra_idle();
  // Every touch of the pet comes here first: true takes it, false leaves it to the pet object,
  // which lifts the pet on an upward drag and lets it fall after a plain drop.
  bool character_touch(const engine::TouchEvent& e);
  Json pickup_callback();
  // The place a carried pet would be put: the free towel left of x 110, the drain right of 350.
  void snap(lib_character::Character& pet);
  // Stands each bench towel whole in the view, as near its place on the bench as that allows.
  void stand_towels();
  void seat(lib_character::Character& pet);
  void to_shower(lib_character::Character& pet);
};

class SpaSauna : public SpaScene {
 public:
  SpaSauna();
  std::shared_ptr<SaunaRoom> room() const { return std::static_pointer_cast<SaunaRoom>(scene_object); }

 protected:
  lib_object::ObjectPtr construct() override;
};

// The second dog's fur colour: never the pet's, and never 1 beside 11. `draw` gives a looks
// record; after `bound` draws the lowest colour that fits is taken.
int extra_dog_colour(int pet_colour, const std::function<int()>& draw, int bound = 50);

// The carried tools: the water bucket with its ladle, the two oils, the brush, the towel and the
// whisk (spa_sauna_tools.cpp).
void add_sauna_tools(const std::shared_ptr<SaunaRoom>& s);

void register_sauna(engine::scene::SceneManager& composer);

}  // namespace game::spa
