#pragma once
// The wound, virus and stomach rooms (`hospital_wound_room`, `hospital_virus_room`,
// `hospital_stomach_room`): small surgeries on the shared treatment room, each with its own
// opening tool. The wound room's magnifier and the virus room's thermometer are dragged onto
// the pet; the stomach room's scanner is held on the belly (hospital_stomach_room.*). The
// close-up game opens under a white sheet and, once it closes cured, `back_from_closeup` cures
// the pet and plays its end clip before the finished dialog. The values are
// assets/data/hospital/treatment_rooms.json.
#include <functional>
#include <memory>
#include <string>

#include "game/hospital/hospital_treatment.hpp"

namespace game::hospital {

// A hand tool of a room: dragged by the finger, it snaps once `reached` says so and glides home
// when let go elsewhere. Once snapped it swallows every touch. Its home is where the first touch
// found it, kept in its fields `home_x` and `home_y`, so that it moves with the tool when the
// window takes another shape.
class RoomTool : public lib_object::LibObject {
 public:
  bool snapped = false;
  bool home_known() const { return props.contains("home_x"); }
  double home_x() const { return props.value("home_x", x); }
  double home_y() const { return props.value("home_y", y); }
  double grab_dx = 0, grab_dy = 0;
  int touch_id = -1;
  // The room's answers: began (after the focus and grab), each move (true: snap now), the
  // ending of a touch that did not snap.
  std::function<void()> on_began;
  std::function<bool()> reached;
  std::function<void()> on_snap;
  std::function<void()> on_let_go;
  bool touch(const engine::TouchEvent& e);
};
using RoomToolPtr = std::shared_ptr<RoomTool>;

// What the three rooms share beyond the treatment room: their section of the table, the
// plain decorations, the pet at its place and the glass table.
class HospitalRoom : public TreatmentRoom {
 public:
  HospitalRoom(const std::string& key, const std::string& section);
  const Json& data() const;
  void build() override;
  // The pet made with the room's options, at its place, mirrored where the room says.
  CharacterPtr place_pet();
  // The glass table at the room's place, in "front".
  NodePtr add_table();
  // Room pieces after the pet and after the home button.
  virtual void build_after_pet() {}
  virtual void build_after_interface() {}
  // A clip request for the pet (from the set-up pose unless told otherwise).
  void pet_clip(const std::string& action, int id, bool to_setup = true);
  // The room's tool glide: to (x, y) turned `rotation`, `scale`, in `ms`; then `done`.
  void glide_tool(const RoomToolPtr& tool, double x, double y, double rotation, double scale, double ms,
                  std::function<void()> done = nullptr);

 protected:
  std::string section_;
};

class WoundRoom : public HospitalRoom {
 public:
  WoundRoom();
  RoomToolPtr magnifier;
  void build_after_interface() override;
  // The examination point: 20 right of and 65 above the pet.
  void target(double& x, double& y) const;
  void hand_over() override;
  void after_care() override;
  // The plaster put on by the close-up game (1 to 10; anything else is 1).
  int plaster_color() const;
};

class VirusRoom : public HospitalRoom {
 public:
  VirusRoom();
  RoomToolPtr thermometer;
  void build() override;
  void build_after_interface() override;
  // The measuring point (10 left of and 95 above the pet) and the tip of the thermometer.
  void target(double& x, double& y) const;
  void tip(double& x, double& y) const;
  void hand_over() override;
  void after_care() override;
};

// Registers the three rooms and the wound and virus games' overlays.
void register_treatment_rooms(engine::scene::SceneManager& composer);

}  // namespace game::hospital
