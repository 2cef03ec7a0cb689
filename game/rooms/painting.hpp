#pragma once
// Paintings hang from a nail and tilt under a finger by at most 15 degrees, then spring back.
// The selfie photo is a painting row with `is_selfie`: a sepia photo of the pet rebuilt from
// the pose kept in "selfie.json" (a food picture in a friend's home). The portrait rebuilds
// the pet's images from a stored pose.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/rooms/props.hpp"

namespace game::lib_character {
class Character;
}

namespace game::home_lib_inventory {

class Painting : public Prop {
 public:
  // params: id, def, def_name (default "painting"), kind, x, y, scale, no_rotate.
  Painting(Json params, engine::display::Group* group, std::function<void(double rest)> callback);
  bool is_selfie = false;
  std::function<void(double rest)> callback;

  void create() override;
  void set(std::optional<int> id) override;
  bool touch(const engine::TouchEvent& e) override;

 private:
  bool sounded_ = false;
  bool focused_ = false;
  double prev_ = 0;
  double angle_of(const engine::TouchEvent& e) const;
};
using PaintingPtr = std::shared_ptr<Painting>;

PaintingPtr new_painting(Json params, engine::display::Group* group = nullptr,
                         std::function<void(double rest)> callback = nullptr);

// The framed sepia photo: layers "back", "middle" (bg, photo; masked by the frame) and
// "front" (vignete, frame).
class SelfiePhoto : public lib_object::LibObject {
 public:
  bool is_selfie = true;
  // take_new: captures the pet's pose into the file and shows it; else shows the stored pose.
  void load_selfie(bool take_new = false, const std::shared_ptr<lib_character::Character>& character = nullptr,
                   const std::string& filename = "selfie.json");
};
using SelfiePhotoPtr = std::shared_ptr<SelfiePhoto>;

SelfiePhotoPtr new_selfie_photo(const Json& row);

// Why a list of selfie parts cannot be shown (empty when it can): only attachment names of the
// pet's skeleton, at most one part per skeleton slot, every number finite.
std::string selfie_parts_fault(const Json& parts);

// The portrait: img_1, img_2, ... rebuilt from the parts at scale s (sizes and positions), in
// sepia. Null for null parts; empty for parts that fail the check above.
std::shared_ptr<lib_object::LibObject> new_character_selfie(const Json& parts, double scale = 1);

// The older portrait: the pet's body, head, ears, eyebrows, pupils of its eye colour, mouth,
// nose, eyelashes and hat, each part image at its size and at a quarter of its place in the
// pet's standing pose, in sepia. looks: {color, eyes_color, hat} as wardrobe positions.
// Empty when the pet's skeleton cannot be read.
std::shared_ptr<lib_object::LibObject> new_character_selfie_old(const Json& looks);

}  // namespace game::home_lib_inventory
