#pragma once
// Image sheets (many frames in one image file) and sprites that play named sequences of
// their frames.
#include "engine/display/node.hpp"

namespace engine::display {

struct FrameRect {
  double x = 0, y = 0, w = 0, h = 0;  // pixels of the sheet file
};

class ImageSheet {
 public:
  // Options as the data tables write them: either a regular grid
  //   {"width", "height", "numFrames", "sheetContentWidth", "sheetContentHeight"}
  // (frames left to right, then top to bottom) or explicit rectangles
  //   {"frames": [{"x", "y", "width", "height"}, ...], "sheetContentWidth", ...}.
  // Bad options give a sheet with no frames (logged).
  static std::shared_ptr<ImageSheet> make(const std::string& file, const Json& options);
  static std::shared_ptr<ImageSheet> grid(const std::string& file, double frame_w, double frame_h, int count,
                                          double sheet_w = 0, double sheet_h = 0);
  std::string file;
  double sheet_w = 0, sheet_h = 0;  // 0: the file's own size
  std::vector<FrameRect> frames;
  int frame_count() const { return int(frames.size()); }
};

using ImageSheetPtr = std::shared_ptr<ImageSheet>;

struct SpriteSequence {
  std::string name;
  std::vector<int> frames;  // 1-based frame numbers of the sheet
  double time = 0;          // ms for one run through the frames; 0: 1000/30 ms a frame
  int loop_count = 0;       // 0: repeat without end
  bool bounce = false;      // loop direction "bounce": forward, then back
  // From {"name", "start", "count"} or {"name", "frames": [...]}, with "time",
  // "loopCount", "loopDirection" ("forward" or "bounce").
  static bool from_json(const Json& j, SpriteSequence& out);
};

struct SpriteEvent {
  enum Phase { began, next, loop, ended } phase;
  std::string sequence;
  int frame = 1;  // 1-based, within the sequence
};
const char* to_string(SpriteEvent::Phase p);

// A sprite shows one frame of its sheet at a time. The stage advances it every frame.
class Sprite : public Node {
 public:
  // `sequences` is one sequence record or a list; with none, one sequence of all frames.
  Sprite(ImageSheetPtr sheet, const Json& sequences);
  ImageSheetPtr sheet;
  std::vector<SpriteSequence> sequences;
  double time_scale = 1;  // 0.05 to 20

  void play();
  void pause();
  // Selects a sequence by name (stops playing, frame 1); false when unknown.
  bool set_sequence(const std::string& name);
  // Shows frame n (1-based) of the current sequence and stops playing.
  void set_frame(int n);
  bool is_playing() const { return playing_; }
  int frame() const { return frame_; }                 // within the sequence, 1-based
  int sheet_frame() const;                             // of the sheet, 1-based
  const SpriteSequence* sequence() const;
  std::string sequence_name() const { return sequence() ? sequence()->name : ""; }

  using Listener = std::function<void(const SpriteEvent&)>;
  std::uint64_t add_sprite_listener(Listener fn);
  void remove_sprite_listener(std::uint64_t id);

  void advance(double now_ms) override;
  bool get_number(const std::string& key, double& out) const override;
  bool set_number(const std::string& key, double value) override;
  const char* type_name() const override { return "sprite"; }

 private:
  void emit(SpriteEvent::Phase p);
  void show(int position);  // position in the (bounced) run, 0-based
  int run_length() const;
  std::size_t seq_ = 0;
  int frame_ = 1;
  int position_ = 0;  // frames advanced since play, across loops
  bool playing_ = false;
  bool started_ = false;
  double last_ms_ = -1;
  double acc_ms_ = 0;
  int loops_done_ = 0;
  std::vector<std::pair<std::uint64_t, Listener>> listeners_;
  std::uint64_t next_listener_ = 1;
};

}  // namespace engine::display
