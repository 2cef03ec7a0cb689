#pragma once
// Skeleton data in the skeleton JSON format 2.1: bones, slots, skins of region attachments,
// IK constraints, event declarations and clips. The data is stateless; a Skeleton poses it.
// All coordinates here are the document's own: y grows upward, angles turn counter-clockwise.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/display/node.hpp"

namespace engine::skeleton {

using Json = nlohmann::json;
using Color = engine::display::Color;
using BlendMode = engine::display::BlendMode;

class Skeleton;

struct BoneData {
  std::string name;
  int parent = -1;  // index into SkeletonData::bones; parents precede their children
  double length = 0;
  double x = 0, y = 0, rotation = 0;
  double scale_x = 1, scale_y = 1;
  bool inherit_scale = true;
  bool inherit_rotation = true;
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color;
  std::string attachment;  // setup attachment name; empty for none
  BlendMode blend = BlendMode::normal;
};

// A textured quad placed in its slot's bone. `name` names the image; `path` overrides it.
struct RegionAttachment {
  std::string name;
  std::string path;
  double x = 0, y = 0, rotation = 0;
  double scale_x = 1, scale_y = 1;
  double width = 0, height = 0;
  Color color;
  const std::string& image_name() const { return path.empty() ? name : path; }
  // Rotation and scale as a matrix (x' = m00*x + m01*y), filled by prepare().
  double m00 = 1, m01 = 0, m10 = 0, m11 = 1;
  void prepare();
};
using AttachmentPtr = std::shared_ptr<const RegionAttachment>;

// Attachments by slot index and attachment name (the name the slot and its keys use).
// Adding under an existing slot and name replaces the earlier entry.
class Skin {
 public:
  explicit Skin(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // A slot index below 0 is refused (with a log line): no slot has it.
  void add(int slot, const std::string& name, AttachmentPtr attachment);
  // False (and a log line) for an empty name or an entry that is not there.
  bool remove(int slot, const std::string& name);
  AttachmentPtr find(int slot, const std::string& name) const;
  // Copies every entry of `other` into this skin; its entries win.
  void add_skin(const Skin& other);

  struct Entry {
    int slot;
    std::string name;
    AttachmentPtr attachment;
    std::string key() const { return std::to_string(slot) + ":" + name; }
  };
  // In slot order, then by name.
  std::vector<Entry> entries() const;
  std::size_t size() const { return size_; }

 private:
  struct Named {
    std::string name;
    AttachmentPtr attachment;
  };
  // Per slot index, each list sorted by name: a slot has few attachments, so finding one is a
  // short walk through its own list (posing looks attachments up as their keys come).
  const Named* find_named(int slot, std::string_view name) const;
  std::string name_;
  std::vector<std::vector<Named>> by_slot_;
  std::size_t size_ = 0;
};
using SkinPtr = std::shared_ptr<Skin>;

struct EventData {
  std::string name;
  int int_value = 0;
  double float_value = 0;
  std::string string_value;
};

struct IkData {
  std::string name;
  std::vector<int> bones;  // one or two bones, parent first
  int target = 0;
  double mix = 1;
  int bend_direction = 1;  // +1 bends the child the positive way
};

// How a key's value moves toward the next key.
struct Curve {
  enum Kind : std::uint8_t { linear, stepped, bezier };
  Kind kind = linear;
  double cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
  // Value fraction for a time fraction in [0, 1].
  double value(double t) const;
  // Tabulates starting points for solving a Bézier curve, so value() converges in a few steps.
  void prepare();

 private:
  static constexpr int kGuesses = 8;
  double solve(double x, double t) const;
  float guess_[kGuesses + 1] = {};
  bool prepared_ = false;
};

// One clip event as fired.
struct Event {
  std::string name;
  int int_value = 0;
  double float_value = 0;
  std::string string_value;
  double time = 0;
};

class Animation {
 public:
  std::string name;
  double duration = 0;  // the time of its last key

  struct BoneTimeline {
    enum Kind : std::uint8_t { rotate, translate, scale };
    Kind kind = rotate;
    int bone = 0;
    std::vector<double> times;
    std::vector<double> xs, ys;  // rotate keeps its angles in xs
    std::vector<Curve> curves;
    // The previous timeline has the same key times and curves (a bone's rotate and translate
    // keyed together), so its fraction between keys serves this one too.
    bool same_keys_as_previous = false;
  };
  struct AttachmentTimeline {
    int slot = 0;
    std::vector<double> times;
    std::vector<std::string> names;  // empty: no attachment
  };
  struct ColorTimeline {
    int slot = 0;
    std::vector<double> times;
    std::vector<Color> colors;
    std::vector<Curve> curves;
  };
  struct DrawOrderKey {
    double time = 0;
    std::vector<int> order;  // slot indices bottom first; empty: the setup order
  };

  // What a player keeps of this clip from frame to frame: the key each timeline used last and,
  // for bone timelines, that key's span with the values at both ends, side by side, so a clip
  // playing forward reads one small record per timeline instead of its key arrays.
  struct KeyCache {
    struct Span {
      int key = -1;  // -1: none yet, or the time lies before the first key
      bool last = false;  // key is the timeline's last
      double from = 0, to = 0;  // the key's time and the next key's
      double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // values at the key and the next
      Curve curve;  // the key's
    };
    // An attachment timeline's key with its time span and a copy of its name: a frame inside
    // the span compares the slot's name with the copy instead of reading the timeline.
    struct Step {
      int key = -1;  // -1: none yet, or the time lies before the first key
      bool last = false;
      double from = 0, to = 0;
      std::string name;
    };
    const Animation* clip = nullptr;  // the clip the rest belongs to
    std::vector<Span> spans;  // per bone timeline
    std::vector<Step> steps;  // per attachment timeline
    std::vector<int> keys;    // per colour timeline
  };

  std::vector<BoneTimeline> bone_timelines;
  std::vector<AttachmentTimeline> attachment_timelines;
  std::vector<ColorTimeline> color_timelines;
  std::vector<Event> events;  // in time order, list order kept for equal times
  std::vector<DrawOrderKey> draw_order;

  // Poses the skeleton at a time of the clip (already wrapped for loops). A timeline whose
  // first key lies after the time leaves its bone or slot alone. `cache`, when given, is kept
  // by the caller from frame to frame (filled here), so a clip playing forward finds its keys
  // without a search; the pose is the same with it as without.
  void apply(Skeleton& skeleton, double time, KeyCache* cache = nullptr) const;
  std::size_t timeline_count() const {
    return bone_timelines.size() + attachment_timelines.size() + color_timelines.size();
  }
  // Appends the events with last < time <= now (each clip time, not wrapped) to out.
  void collect_events(double last, double now, std::vector<const Event*>& out) const;
};
using AnimationPtr = std::shared_ptr<const Animation>;

class SkeletonData {
 public:
  // nullptr (and a log line) when the document is not a skeleton. `scale` multiplies
  // positions, lengths, translate keys and attachment sizes.
  static std::shared_ptr<SkeletonData> read(const Json& doc, double scale = 1);
  static std::shared_ptr<SkeletonData> read_text(std::string_view text, double scale = 1);

  // Reads one clip document (the value of one entry of "animations") and appends it under
  // `name`; nullptr when it is not a clip.
  AnimationPtr read_animation(const std::string& name, const Json& clip);
  AnimationPtr read_animation_text(const std::string& name, std::string_view text);

  // Clips: the first of a name wins. Removing a clip does not free it while a track holds it.
  AnimationPtr find_animation(const std::string& name) const;
  bool remove_animation(const std::string& name);
  void remove_first_animation();
  void clear_animations() { animations_.clear(); }
  const std::vector<AnimationPtr>& animations() const { return animations_; }

  int find_bone(std::string_view name) const;  // -1 when absent
  int find_slot(std::string_view name) const;
  int find_event(std::string_view name) const;
  SkinPtr find_skin(std::string_view name) const;
  SkinPtr default_skin() const { return default_skin_; }

  double scale() const { return scale_; }
  // Fixed once read: skeletons made from the data point into these lists.
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<SkinPtr> skins;  // the default skin included
  std::vector<EventData> events;
  std::vector<IkData> ik;

 private:
  double scale_ = 1;
  SkinPtr default_skin_;
  std::vector<AnimationPtr> animations_;
};
using SkeletonDataPtr = std::shared_ptr<SkeletonData>;

// "rrggbbaa" (or "rrggbb") to a colour; false when it does not parse.
bool parse_color(std::string_view hex, Color& out);

}  // namespace engine::skeleton
