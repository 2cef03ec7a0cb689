#pragma once
// The smoothie bar, "spa_smoothie": fruits carried from six plates into the blender, mixed into
// one of three colours, poured into a glass, and the glass saved as a picture for the reception
// to serve. The values are assets/data/spa/smoothie.json.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/spa/spa_smoothie_bar.hpp"

namespace game::spa {

// The smoothie's colour class from the classes of the fruits in the jar, oldest first (the
// six newest count).
int smoothie_color(const std::vector<int>& classes);
// The x at which a fruit of width w enters the jar when let go at x (blender coordinates).
double fruit_entry_x(double x, double w);

class Blender : public lib_object::LibObject {
 public:
  std::weak_ptr<SmoothieBar> bar;
  int fruit_count = 0;
  int fruits_hidden = 0;
  bool mix_enabled = false;
  bool is_mixing = false;
  bool rotated = false;
  bool carryable = false;
  int color_id = 1;
  std::optional<int> sound_channel;
  Carry carry;
  std::vector<int> classes;  // the class of fruit n at n - 1
  void insert_fruit(const lib_object::NodePtr& fruit, int color, double w, double h);
  void hide_too_much_fruits();
  void enable_mix();
  void mix();
  void rotate(bool on);
  bool jar_touch(const engine::TouchEvent& e);
  // The spout point on the screen.
  std::pair<double, double> spout() const;
  void destroy() override;

 private:
  // The light's blinking and the shake, each restarting itself while the blender lives.
  std::shared_ptr<std::function<void(bool)>> blinker_, shaker_;
};

class SpaSmoothie : public SpaScene {
 public:
  SpaSmoothie();
  std::shared_ptr<SmoothieBar> bar() const { return std::static_pointer_cast<SmoothieBar>(scene_object); }
  void create(const engine::scene::SceneEvent& e) override;
  // A press of the home (`save` when the next button shows) or of the next button.
  void press(const lib_object::NodePtr& button, bool save);

 protected:
  lib_object::ObjectPtr construct() override;
};

void register_smoothie(engine::scene::SceneManager& composer);

}  // namespace game::spa
