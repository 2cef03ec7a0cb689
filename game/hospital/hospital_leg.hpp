#pragma once
// The leg pair. The room (`hospital_leg_room`) holds an x-ray machine: the handle switches it
// on, the tube's rings close around the pet and the broken leg shows on the monitor; a tap on
// it opens the game. The game (`hospital_leg`) shows the pet's two forelegs: the cotton wipes
// the dirt bruises, the ice pack cools the swellings, the balm rubs the blue marks, and the
// bandage roll lays the strips along their guide lines. After the last strip the game ends
// cured; the room cleans and cures the pet at once and puts on its cast.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/hospital/hospital_treatment.hpp"

namespace game::hospital {

// The paw colour row of a fur colour: 1..10, anything else as 1.
const Json& leg_paw_row(const Json* color);

// True when (x, y) lies inside the polygon (flat x, y list), by the even-odd rule.
bool inside_polygon(const std::vector<double>& poly, double x, double y);

class LegRoom : public TreatmentRoom {
 public:
  LegRoom();
  bool handle_active = false;     // the handle's first press has come
  bool leg_shown = false;         // the leg is on the monitor and answers
  bool went_to_minigame = false;  // the leg's first tap has come
  int sound_loop = 0;             // the hum's channel
  GroupPtr machine, xray;

  void build() override;
  void hand_over() override;
  void back_from_closeup() override;
  // Touch beginnings on the handle and the leg; every touch on them is taken.
  void handle_pressed();
  void leg_tapped();
  void start_scan();
  void add_broken_leg();
  void flash_animation(int layer, double time, double peak, double delay);
  void destroy() override;

 private:
  void stop_hum(double ms);
  std::shared_ptr<std::function<void()>> flicker_;
};

class LegGame : public TreatmentOverlay {
 public:
  LegGame();
  std::string current_tool_name = "cotton";
  int current_tool_count = 0;
  int bruises_count = 0, blues_count = 0, glow_count = 0, strips_count = 0;
  int left_strip_count = 0, right_strip_count = 0;  // 0: no bandages on that leg
  int current_hint_index = 0;
  int sound_loop = 0;
  bool bar_state = false;
  std::vector<int> spots_taken;  // every spot used, left leg first
  std::vector<double> hint_polygon;  // the live guide band, content coordinates

  std::string background_image() const override;
  std::vector<std::string> layer_names() const override { return {"back", "middle", "front", "effects", "interface"}; }
  void build_game() override;
  void on_exit_confirmed() override;
  void after_build() override;

  void init_bruises();
  void add_red_glow(const std::string& side);
  void add_bandages(const std::string& side);
  void add_bruise(const std::string& side, int spot);
  void show_bandage_hint(int index, double extra);
  void show_bandage_strip();
  void leg_shake(const std::string& kind, const std::string& side);
  void show_hint(bool on, bool repeat);
  void show_progress_bar(bool on);
  void game_done();
  void destroy_loop();

  // A tool's touches; its moves treat the legs when it is the current tool.
  bool tool_touch(const GroupPtr& tool, const engine::TouchEvent& e);
  // The current tool's action at its reference point (content coordinates).
  void tool_moved(const std::string& tool, double x, double y);
  GroupPtr tool(const std::string& name) const;
  GroupPtr paw_layer(const std::string& side) const;
  // A target's centre in content coordinates.
  static void centre_of(const NodePtr& n, double& x, double& y);

  void destroy() override;

 private:
  void init_particles();
  // Places the paws and the tools from the view, at the start and after each change of shape.
  void lay_out();
  // The tool glides back to its place and lands with a knock.
  void send_home(const GroupPtr& tool);
  void step_done(const std::string& next);
  bool sound_gate(const std::string& name);
  double next_sound_at_ = 0;
  std::vector<std::pair<std::string, int>> bruise_order_;  // side, spot
  int touch_id_ = -1;
  std::string held_tool_;  // the tool in the player's hand
  double grab_dx_ = 0, grab_dy_ = 0;
  bool squashing_ = false;
};

void register_leg_scenes(engine::scene::SceneManager& composer);

}  // namespace game::hospital
