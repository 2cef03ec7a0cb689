#pragma once
// The close-up frame of the wound and virus treatments (`hospital_wound`, `hospital_virus`):
// the overlay comes up fully white and clears in 750 ms, shows the treatment on its background
// under the top strip with the home button and the bar, and, once the treatment is done,
// sparkles, turns white again and closes cured; the room is then called back. The treatment is
// a part the frame is given (`OverlayGame`): it builds its pieces into the frame's layers and
// drives the ending through the frame. The values are assets/data/hospital/treatment_rooms.json.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/hospital/hospital_treatment.hpp"

namespace game::hospital {

class HospitalOverlay;

// The treatment played inside the frame.
class OverlayGame {
 public:
  virtual ~OverlayGame() = default;
  HospitalOverlay* frame = nullptr;  // set before any call; cleared when the frame goes
  // Its particle types, right after the frame's end sparkles.
  virtual void init_particles() {}
  // Its pieces, above the background and below the top strip.
  virtual void build() {}
  // Once the top strip, the home button and the bar are in place (and play physics is set).
  virtual void start() {}
  // The frame's destroy, before the frame's own tear-down.
  virtual void on_destroy() {}
};

class HospitalOverlay : public TreatmentOverlay {
 public:
  HospitalOverlay(const PairParams& pair, std::unique_ptr<OverlayGame> game);
  std::unique_ptr<OverlayGame> game;
  bool bar_state = false;  // the bar is shown

  // This overlay's row of the frame table.
  const Json& overlay_row() const;
  std::vector<std::string> layer_names() const override;
  std::string ui_layer() const override;
  std::string background_layer() const override { return "background"; }
  std::string background_image() const override;
  double background_width() const override;
  void build_cover() override;
  void build_game() override;
  void after_build() override;
  void shown() override;
  // A confirmed quit: the needs tick back on its default rates.
  void on_exit_confirmed() override;

  // The bar. `set_progress` sets the fill at once (0 or less is empty); `feed_progress` tweens
  // it and, when a tween ends at 1 or more, bounces the bar once per showing (marking the
  // scene cured); `bounce_bar` bounces it on every call; `show_progress_bar` shows or hides it.
  void set_progress(double fraction);
  void feed_progress(double ratio);
  void bounce_bar();
  void bounce_bar_once();
  void show_progress_bar(bool on);

  // The scene is cured (the home button and the back key are done with).
  void mark_cured();
  // The common tail of the ending, after `delay` ms: sparkles, "fleas_success", the cover in
  // after 1000 ms over 1000 ms, then the overlay hides.
  void begin_tail(double delay);
  // Leaves `fields` for the room, set on it just before its `back_from_closeup`.
  void hand_back(Json fields);

  void destroy() override;

 private:
  void tail();
};

// Registers the overlay of the pair `key` with its treatment.
void register_hospital_overlay(engine::scene::SceneManager& composer, const std::string& key,
                               std::function<std::unique_ptr<OverlayGame>()> make);

}  // namespace game::hospital
