#pragma once
// The disco: a club off the outdoor land with a dance floor under coloured lights, a light wall
// and a DJ at his console, two reflectors, a guard at the entrance and two dancers. The room
// makes its own music while it is open (the background music fades out inside; the radio comes
// back when the disco is left). Moves queued on the dance panel are danced by the pet and,
// with the panel's switch on, by the dancers too.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/character/lib_character.hpp"
#include "game/leisure/disco_lights.hpp"
#include "game/leisure/disco_music.hpp"
#include "game/leisure/disco_panel.hpp"
#include "game/leisure/leisure_room.hpp"

namespace game::home_disco {

using Json = nlohmann::json;

class HomeDisco : public leisure_room::LeisureRoom, public std::enable_shared_from_this<HomeDisco> {
 public:
  HomeDisco();
  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  std::string scene_name() const override { return "home_disco"; }
  // A touch on the floor: the pet walks there when it may and the touch is on the floor.
  void floor_touch(const engine::TouchEvent& e);
  // Builds (on) or removes the dance panel over the room.
  void load_interface(bool on);
  disco_panel::DancePanelPtr panel() const;
  // The panel's report: a move starts (its id), the queue ran empty (none), the switch or the whistle.
  void on_panel(std::optional<int> id, const engine::display::NodePtr& object);
  bool dancers_on = false;

  // ---- lights, music and smoke ----
  std::unique_ptr<disco_music::MusicPlayer> music_player;
  bool effects_on = false;
  int smoke_direction = 0;  // +1 or -1 once the machine has smoked
  bool is_smoking = false;
  void start(bool on);
  void smoke(bool on);
  // On: smokes after `delay`, or after 7000 ms plus 5000..7500 ms, and sets itself again.
  void smoke_timer(bool on, std::optional<double> delay = std::nullopt);
  // The developer's row of buttons (developer builds only).
  void debug_ui(bool on);

  // ---- the characters and the dance rule ----
  struct ExtraOptions {
    std::string name;
    std::optional<double> x, y, scale;
    bool cant_walk = true;
    std::string layer;
    bool no_autoplay = false, force_no_update = false;
    bool no_shadow = false;
  };
  std::vector<std::string> dancers;
  bool dancers_repeating = false;
  lib_character::CharacterPtr add_extra_character(const ExtraOptions& o);
  void add_dj(bool on);
  void add_security(bool on);
  void add_dancer(bool on, int index, std::optional<double> x = std::nullopt);
  void start_dj();
  void start_security(bool alert);
  void start_char(const std::string& name);
  // The pet dances the panel move with that id (none: the idle dance); keep: the dancers are
  // left as they are.
  void dance(std::optional<int> id = std::nullopt, bool keep_dancers = false);
  void start_extra_dancers(const std::optional<std::string>& action);
  bool character_touch(const engine::TouchEvent& e);
  void reset_eyes();

 protected:
  void build(home_lib_inventory::Room& room) override;
  std::string door_key() const override { return "door_right"; }
  void on_show() override;
  void on_hidden() override;

 private:
  void add_extras();
  lib_character::CharacterPtr extra(const std::string& name) const;
};

void register_scenes(engine::scene::SceneManager& composer);

}  // namespace game::home_disco
