#pragma once
// The living room's radio: the hifi whose tap moves the radio to its next station, its meters
// that dance while it plays, and the two wall speakers that pump and send up notes.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

// One meter of the hifi: a bulb, a row of bars or a pointer, by the kind its "_control" gives.
class RadioMeter : public Preloader {
 public:
  using Preloader::Preloader;
  std::string meter_kind;  // "light_bulb", "digital_bar", "analog"; another kind stands still
  bool playing = false;
  int level = 0;  // the digital bar's last level
  void play(bool on, bool instant = false);
  void bounce(bool active, bool instant = false);
};
using RadioMeterPtr = std::shared_ptr<RadioMeter>;
// params: data (a copy of a meter kind), x, y.
RadioMeterPtr new_radio_meter(Json params, engine::display::Group* group = nullptr);

class Hifi : public Prop {
 public:
  Hifi(Json params, engine::display::Group* group);
  bool is_playing = false;
  std::function<void()> callback, play_callback;
  std::function<void(int id)> edit_callback;

  void create() override;
  void set(std::optional<int> id) override;
  void play(bool on, bool instant = false);
  void set_play_radio(const std::optional<std::string>& station);
  bool touch(const engine::TouchEvent& e) override;
  RadioMeterPtr meter(int n) const;
};
using HifiPtr = std::shared_ptr<Hifi>;
// params: id, x, y. The hifi listens to touches only when a callback is given.
HifiPtr new_livingroom_hifi(Json params, engine::display::Group* group = nullptr, std::function<void()> callback = nullptr,
                            std::function<void()> play_callback = nullptr, std::function<void(int)> edit_callback = nullptr);

class Speaker : public Prop {
 public:
  Speaker(Json params, engine::display::Group* group);
  bool is_playing = false;
  std::string emitter_name;
  void create() override;
  void set(std::optional<int> id) override;
  void play(bool on);
  void bounce();
  void emit_notes(bool on);
  double mirror() const { return kind == "right" ? -1 : 1; }
};
using SpeakerPtr = std::shared_ptr<Speaker>;
// params: id, x, y, kind ("left" or "right").
SpeakerPtr new_livingroom_speaker(Json params, engine::display::Group* group = nullptr);

}  // namespace game::home_lib_inventory
