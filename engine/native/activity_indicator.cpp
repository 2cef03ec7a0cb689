/*
 * Shows the spinner by building a modal view, inserting it into the layer and registering a frame
 * callback that turns it. Hiding undoes these steps, and the destructor hides too, so the callback
 * is removed with the object.
 */
#include "engine/native/activity_indicator.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/native/modal_view.hpp"

namespace engine::native {

ActivityIndicator::ActivityIndicator(Runtime& rt, display::GroupPtr layer) : rt_(rt), layer_(layer) {}

ActivityIndicator::~ActivityIndicator() { set(false); }

void ActivityIndicator::set(bool on) {
  if (on == shown()) return;
  if (!on) {
    rt_.remove_stage(stage_);
    stage_ = 0;
    if (auto layer = layer_.lock()) layer->remove(view_.get());
    view_.reset();
    spinner_.reset();
    return;
  }
  view_ = make_modal_view(rt_.screen(), "activity_indicator", 0.3f);
  auto spin = std::make_shared<display::Rect>(36, 36, 6);
  spin->name = "spinner";
  spin->fill = {1, 1, 1, 0.9f};
  view_->insert(spin);
  spinner_ = spin;
  if (auto layer = layer_.lock()) layer->insert(view_);
  std::weak_ptr<display::Node> weak = spinner_;
  stage_ = rt_.on_enter_frame([weak](const FrameInfo& fi) {
    // A 250 ms frame adds 360 * 0.25 = 90 degrees; fmod keeps the angle below 360.
    if (auto sp = weak.lock()) sp->rotation = std::fmod(sp->rotation + degrees_per_second * fi.delta_ms / 1000.0, 360.0);
  });
}

}  // namespace engine::native
