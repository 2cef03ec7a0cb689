#pragma once
// The in-game stand-in for the phone's modal alert: a title, a text and up to three buttons.
// It answers on a later frame with the button pressed, counted from 1. While any alert is
// up it takes every touch outside its buttons and swallows every key: its key listener is
// added when the first alert opens, so it runs before every listener added earlier (one
// added while an alert is up runs first and can ask keys_blocked()).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/fwd.hpp"
#include "engine/native/async.hpp"

namespace engine::native {

using AlertId = std::uint64_t;

struct AlertOptions {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // at most three; none gives one "OK"
};

struct AlertAnswer {
  AlertId id = 0;
  int index = 0;  // the button pressed, from 1; 0 when the alert was cancelled
  bool cancelled = false;
};

class Alerts {
 public:
  static constexpr std::size_t max_buttons = 3;
  static constexpr double box_width = 260;
  static constexpr double button_height = 40;

  // layer: the group the alerts are drawn in, above the scenes. Without one the alerts
  // still work, undrawn.
  Alerts(Runtime& rt, display::GroupPtr layer);
  ~Alerts();
  Alerts(const Alerts&) = delete;
  Alerts& operator=(const Alerts&) = delete;

  // Draws an alert in the host's own style: a group holding what view() names below, whose
  // buttons call press(index) on release. Set before an alert is shown; null: the plain look.
  using Look = std::function<display::GroupPtr(const AlertOptions& opts, std::function<void(int index)> press)>;
  void set_look(Look look) { look_ = std::move(look); }

  AlertId show(AlertOptions opts, std::function<void(const AlertAnswer&)> done);
  // The player presses button index (from 1) of an open alert; false when there is no such
  // alert or button. The alert closes at once; the answer comes on a later frame.
  bool press(AlertId id, int index);
  bool press_top(int index);
  // Closes an alert without a button; it answers cancelled.
  bool cancel(AlertId id);

  bool is_open() const { return !open_.empty(); }
  bool keys_blocked() const { return is_open(); }
  std::size_t open_count() const { return open_.size(); }
  std::optional<AlertId> top() const;
  const AlertOptions* options(AlertId id) const;
  // The alert's drawing: a group "alert" holding a dimming backdrop, a box whose props carry
  // "title" and "text", the texts "alert_title" and "alert_text" wrapped to the box, and for
  // each button a group named by its label holding the shape "alert_button_1".. (its props
  // carry "label") and the label's text "alert_button_1_label"..
  display::GroupPtr view(AlertId id) const;

 private:
  struct Open {
    AlertId id;
    AlertOptions opts;
    std::function<void(const AlertAnswer&)> done;
    display::GroupPtr view;
  };
  display::GroupPtr build_view(const Open& a);
  bool close(AlertId id, int index, bool cancelled);

  Runtime& rt_;
  std::weak_ptr<display::Group> layer_;
  std::vector<Open> open_;  // newest last, drawn on top
  AlertId next_id_ = 1;
  std::uint64_t key_listener_ = 0;
  Look look_;
  LifeToken life_ = make_life_token();
};

}  // namespace engine::native
