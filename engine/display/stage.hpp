#pragma once
// The root of the display tree, in content units. It dispatches touches (hit tests, focus
// per touch id) and advances self-animating objects (sprites) once a frame.
//
// Touch focus lives here and nowhere else: while an object holds a touch, every later phase
// of that touch goes to it alone, wherever the finger is. Each touch id has at most one
// owner. Giving a held touch to another object sends the old owner a "cancelled" phase, so
// a pressed look resets and a press does not fire. The touch is free again after its ended
// or cancelled phase, or when its owner is gone or has left the tree. Objects claim and
// release through Node::set_focus and Node::release_focus.
//
// The stage keeps the time of the latest touch that began anywhere on the screen (the band
// too); a touch cancelled from outside (the window losing focus) counts as a new one. The
// controls that spend wait for the player's touches to rest by it.
//
// While the screen has a band (see Screen), one child of the stage stands in it, the band
// layer: a touch that begins in the band reaches that layer alone, with all its later phases,
// and no other touch reaches it.
#include <limits>
#include <map>
#include <set>

#include "engine/display/assets.hpp"
#include "engine/display/node.hpp"
#include "engine/fwd.hpp"

namespace engine::display {

class Stage : public Group {
 public:
  Stage() = default;
  ~Stage() override;

  // Becomes the runtime's touch dispatcher and advances sprites in the late per-frame
  // stage. The stage must outlive the attachment (or call detach).
  void attach(Runtime& rt);
  void detach();

  // Gives a touch to the focused object of its id, or to the topmost object under the
  // point whose listener answers true, then to those below. Ending phases release the
  // focus. True when an object took the event (a held touch always counts as taken).
  bool dispatch(const engine::TouchEvent& e);
  // Objects under a content point that take touches (listeners), topmost first: those of the
  // band layer for a point in the screen's band, else those of the rest of the tree.
  std::vector<NodePtr> touchable_at(double x, double y);

  // The child that stands in the screen's band (null: none). The renderer draws it there and
  // the rest of the tree in the view.
  void set_band_layer(const GroupPtr& layer) { band_layer_ = layer; }
  GroupPtr band_layer() const { return band_layer_.lock(); }
  // Whether the object's hit area contains the content point (groups: any child does).
  bool hits(const Node& n, double x, double y);

  // The touch goes to `node` from now on (null frees it); a different earlier owner gets
  // the touch's latest event as a "cancelled" phase.
  void set_focus(int touch_id, const NodePtr& node);
  // Frees the touch; with `only` set, only when that object holds it.
  void release_focus(int touch_id, const Node* only = nullptr);
  NodePtr focus(int touch_id) const;
  // The game-clock time the player's touches last moved on or off the screen: the latest
  // beginning, lift or cancel before the event being dispatched now (outside a dispatch: the
  // latest of all), so a touch still down counts from its beginning and a lifted one from its
  // end, however long it was held; -infinity before any.
  double last_touch_ms() const { return last_touch_ms_; }

  // Calls advance() on every object in the tree (and in snapshots' groups).
  void advance_all(double now_ms);

  bool is_stage() const override { return true; }
  const char* type_name() const override { return "stage"; }

  AssetPaths assets;  // for alpha hit tests

 private:
  void collect(const NodePtr& n, const Affine& parent, double x, double y, std::vector<NodePtr>& out, bool& any,
               bool need);
  bool leaf_hits(const Node& n, const Affine& t, double x, double y);
  // Whether the object's mask shows it at the content point (x, y).
  bool mask_shows(const Node& n, const Affine& t, double x, double y);
  const Pixels& pixels_for(const std::string& file, double w, double h);
  std::map<int, std::weak_ptr<Node>> focus_;
  std::vector<NodePtr> touchable_in(double x, double y, bool band);
  std::map<int, engine::TouchEvent> latest_;
  std::set<int> band_touches_;  // touches that began in the band
  std::weak_ptr<Group> band_layer_;  // touches in progress, for a "cancelled" phase
  std::map<std::string, Pixels> pixels_;
  Runtime* rt_ = nullptr;
  std::uint64_t stage_id_ = 0;
  double last_touch_ms_ = -std::numeric_limits<double>::infinity();
};

// The stage at the root of the object's tree (null while it is not on one).
Stage* stage_of(const Node& n);

using StagePtr = std::shared_ptr<Stage>;

}  // namespace engine::display
