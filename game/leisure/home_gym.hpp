#pragma once
// The gym: a room off the outdoor land with a wall mirror, two windows, a poster, wall bars and
// four machines. The player drops the pet onto a machine; the machine's control slides over the
// room and each good repetition trains the pet. The pet wears a training outfit here.
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/leisure/gym_controls.hpp"
#include "game/leisure/leisure_room.hpp"

namespace game::home_gym {

using Json = nlohmann::json;

// One machine of the training table.
struct Equipment {
  std::string name;
  bool shadow = true;
  double scale = 1, x = 0, y = 0;
  std::optional<double> drop_offset;
  std::string eq_layer;
  bool use_direction = false;
};
// The four machines in the order a drop looks for them.
const std::vector<Equipment>& gym_equipment();

class HomeGym : public leisure_room::LeisureRoom, public std::enable_shared_from_this<HomeGym> {
 public:
  HomeGym();
  void create(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  std::string scene_name() const override { return "home_gym"; }
  void reset_eyes();

  // ---- training ----
  std::string current_equipment;
  bool character_touch(const engine::TouchEvent& e);
  bool put_on_equipment(bool on, bool silent = false, const std::string& kind = "", const Json& options = Json::object());
  void create_equipment_controls(bool on, const std::string& kind = "", const Json& init_params = Json::object());
  void interface_touch();
  void reset_character(const Json& options = Json::object());
  void start(bool on);
  // The machine under a carried pet at (x, y) of the character layer, or empty.
  std::string drop_target(double x, double y) const;
  std::shared_ptr<gym_controls::GymControl> controls() const;

  void on_squat_machine_control(const gym_controls::ControlEvent& e);
  void on_hand_weights_control(const gym_controls::ControlEvent& e);
  void on_room_bicycle_control(const gym_controls::ControlEvent& e);
  void on_halfball_control(const gym_controls::ControlEvent& e);

  // The pet's carried-over-a-machine scratch state.
  std::string can_drop_on_equipment;
  bool can_drop = false;
  bool is_cycling = false, is_resetting = false;

 protected:
  void build(home_lib_inventory::Room& room) override;
  std::string door_key() const override { return "door_left"; }

 private:
  lib_character::CharacterPtr pet() const;
  void send(Json action);
  std::uint64_t interface_listener_ = 0;
  std::weak_ptr<gym_controls::GymControl> leaving_;
  std::shared_ptr<std::function<void(HomeGym&, std::optional<double>)>> ride_;
};

void register_scenes(engine::scene::SceneManager& composer);

}  // namespace game::home_gym
