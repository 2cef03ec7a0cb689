#pragma once
// How often a window shows a new picture. While the player plays, every frame of the game's
// 60 is drawn. After a few seconds with no input and no drag held, only every third frame is
// drawn: the room still moves at its own speed (the game steps every frame on its clock), in
// fewer pictures, and the software rasteriser rests. Any input draws the frame it arrives in
// and brings back every frame at once.
namespace engine {

class FramePacer {
 public:
  // Seconds with no input before the window draws at the idle rate.
  static constexpr double idle_after_ms = 3000;
  // Pictures a second while playing, and while idle.
  static constexpr int active_fps = 60;
  static constexpr int idle_fps = 20;

  explicit FramePacer(double now_ms) : last_input_ms_(now_ms), last_drawn_ms_(now_ms - 1e9) {}

  // Any input: a touch, a key, the wheel, a window event.
  void input(double now_ms) { last_input_ms_ = now_ms; }
  bool idle(double now_ms, bool dragging) const { return !dragging && now_ms - last_input_ms_ >= idle_after_ms; }
  int fps(double now_ms, bool dragging) const { return idle(now_ms, dragging) ? idle_fps : active_fps; }
  // Whether the frame at now_ms is drawn; a drawn frame starts the wait for the next one.
  bool draw(double now_ms, bool dragging) {
    if (!idle(now_ms, dragging)) {
      last_drawn_ms_ = now_ms;
      return true;
    }
    // Half a game frame of slack, so that a frame a little early still counts.
    const double interval = 1000.0 / idle_fps - 500.0 / active_fps;
    if (now_ms - last_drawn_ms_ < interval) return false;
    last_drawn_ms_ = now_ms;
    return true;
  }

 private:
  double last_input_ms_;
  double last_drawn_ms_;
};

}  // namespace engine
