#pragma once
// The nose-care room, "spa_nose": the pet stands in its robe among touchable decor props, and
// the magnifying glass dragged onto its nose zooms into the close-up "spa_nose_minigame". Back
// from a clean nose the pet plays its end-of-care clip and the finished dialog leads to the
// reception. The values are assets/data/spa/nose.json.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "game/character/lib_character.hpp"
#include "game/spa/spa_frame.hpp"

namespace game::spa {

const Json& nose_data();

// A picture `file` (a full image path), w by h, named and placed at (x, y) in `into`.
lib_object::NodePtr spa_picture(engine::display::Group& into, const std::string& name, const std::string& file, double w, double h,
                                double x = 0, double y = 0);
// Where the point (x, y) of `from`'s coordinates lies in `to`'s.
std::pair<double, double> point_in(const engine::display::Node& from, double x, double y, const engine::display::Node& to);

class NoseRoom;

// The magnifying glass: its position is the lens point.
class Magnifier : public lib_object::LibObject {
 public:
  std::weak_ptr<NoseRoom> room;
  std::optional<std::pair<double, double>> home;
  double offset_x = 0, offset_y = 0;
  bool held = false;
  bool snapped = false;
  bool touch(const engine::TouchEvent& e);
};

// A torn tissue sheet held by the finger; let go, it falls as a paper ball.
class PaperSheet : public lib_object::LibObject {
 public:
  std::weak_ptr<NoseRoom> room;
  double offset_x = 0, offset_y = 0;
  bool touch(const engine::TouchEvent& e);
};

class NoseRoom : public lib_object::LibObject {
 public:
  int trash_cnt = 0;
  std::optional<int> ambient_channel;
  std::shared_ptr<lib_character::Character> pet() const;
  // The point the glass snaps to, in room coordinates.
  std::pair<double, double> nose_point() const;
  // Frees the pet's eyes from any target and centres them.
  void free_eyes() const;
  // The snap test: true when the lens point lies less than the snap distance from the nose point.
  bool near_nose(double x, double y) const;
  // The glass has snapped: glide, zoom, white-out, then the close-up.
  void snap_magnifier();
  // The tissue box's torn sheet, handed the touch that tore it.
  void tear_sheet(double x, double y, const engine::TouchEvent& e);
  // The sheet `key` let go: a paper ball falls from its place.
  void drop_sheet(const std::string& key);
};

class SpaNose : public SpaScene {
 public:
  SpaNose();
  std::shared_ptr<NoseRoom> room() const { return std::static_pointer_cast<NoseRoom>(scene_object); }
  // The close-up hands back a clean nose.
  void back_from_closeup();
  // The robe the pet wears: its own costume when that is a robe (nothing then), else the
  // scene variable's, drawn anew when unset or when the player comes from outside the spa.
  std::optional<int> choose_robe();

 protected:
  lib_object::ObjectPtr construct() override;
  void confirm_extras() override;

 private:
  void finish();
};

void register_nose(engine::scene::SceneManager& composer);

}  // namespace game::spa
