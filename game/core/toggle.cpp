/*
 * Builds a toggle from two looks and switches between them by showing one and hiding the other.
 * make creates the looks, picks the node that receives touches and then enables listening; touch
 * and setState both change state, refresh the looks and may run the callback. Both looks stay
 * children all the time, so a switch only changes visibility.
 */
#include "game/core/toggle.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/assets.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"

namespace game::toggle {

using engine::display::NodePtr;

namespace {
const engine::log::Logger k_log{"TOGGLE"};

// An image at the file's own size (100 by 100 when the file cannot be read).
NodePtr natural_image(const std::string& file) {
  double w = 100, h = 100;
  auto px = engine::display::load_pixels((globals().resource_dir / file).string());
  if (!px.empty()) {
    w = px.w;
    h = px.h;
  }
  return std::make_shared<engine::display::Image>(file, w, h);
}

NodePtr make_look(const std::string& file, std::optional<double> w, std::optional<double> h,
                  const std::optional<std::string>& text, const Options& o, const std::array<double, 3>& colour) {
  // Given sizes win over text: with both width and height an image is made even if a text is
  // present. With only one of the two, the size is ignored.
  if (w && h) return std::make_shared<engine::display::Image>(file, *w, *h);
  if (text) {
    auto t = std::make_shared<engine::display::Text>(*text, o.font, o.textSize);
    t->color = {float(colour[0]), float(colour[1]), float(colour[2]), 1};
    return t;
  }
  return natural_image(file);
}
}  // namespace

// Only the boolean false and the string "false" mean off, so null, 0 and "off" all mean on.
bool is_on(const Json& state) { return !(state == false || state == "false"); }

// Matching is case-sensitive: "Left" and "Right" may stand anywhere, while "top" and "bottom" must
// begin the name. "topLeft" gives (0, 0), "bottomRight" gives (1, 1), and a name that matches
// nothing stays at the centre.
void reference_anchor(const std::string& name, double& ax, double& ay) {
  ax = 0.5;
  ay = 0.5;
  if (name.find("Left") != std::string::npos) ax = 0;
  if (name.find("Right") != std::string::npos) ax = 1;
  if (name.rfind("top", 0) == 0) ay = 0;
  if (name.rfind("bottom", 0) == 0) ay = 1;
}

std::shared_ptr<Toggle> make(const Options* options) {
  if (!options) {
    k_log.always("You must supply parameters to make a new Toggle");
    return nullptr;
  }
  const Options& o = *options;
  auto t = std::make_shared<Toggle>();
  t->state = is_on(o.state);
  t->callback_ = o.callback;
  const std::array<double, 3> white{1, 1, 1};
  const auto on_colour = o.textColorOn.value_or(white);
  // With no off colour the on colour is used for both texts, and white when neither is given.
  const auto off_colour = o.textColorOff.value_or(on_colour);
  t->on_look = make_look(o.on, o.onWidth, o.onHeight, o.onText, o, on_colour);
  t->off_look = make_look(o.off, o.offWidth, o.offHeight, o.offText, o, off_colour);
  double ax, ay;
  reference_anchor(o.referencePoint, ax, ay);
  for (auto& look : {t->on_look, t->off_look}) {
    look->anchor_x = ax;
    look->anchor_y = ay;
    look->x = look->y = 0;
  }
  t->show_state();
  t->insert(t->on_look);
  t->insert(t->off_look);
  if (t->on_look->kind() == engine::display::NodeKind::text) {
    auto boxes = std::make_shared<engine::display::Group>();
    for (auto& look : {t->on_look, t->off_look}) {
      // A text look of 40 by 20 gets a touch box of 50 by 12.
      auto r = std::make_shared<engine::display::Rect>(look->width() * 1.25, look->height() * 0.6);
      r->anchor_x = ax;
      r->anchor_y = ay;
      // The boxes are not drawn; the hit-test flag is what lets them take touches while invisible.
      r->is_visible = false;
      r->is_hit_testable = true;
      boxes->insert(r);
    }
    boxes->anchor_x = ax;
    boxes->anchor_y = ay;
    const auto b = boxes->content_bounds();
    boxes->y += 0.2 * (b.y_max - b.y_min);
    t->insert(boxes);
    t->touch_target = boxes;
  } else {
    t->touch_target = t;
  }
  // Must come after touch_target is set, since setEnabled returns without doing anything when
  // there is no target.
  t->setEnabled(true);
  return t;
}

void Toggle::show_state() {
  if (on_look) on_look->is_visible = state;
  if (off_look) off_look->is_visible = !state;
}

// The callback runs only when notify is true, even if the state did not change.
void Toggle::setState(const Json& s, bool notify) {
  state = is_on(s);
  show_state();
  if (notify && callback_) callback_(*this);
}

void Toggle::setEnabled(bool on) {
  auto target = touch_target.lock();
  if (!target) return;
  // The old listener goes first, so enabling twice does not leave two listeners that would flip
  // the state twice per tap. A listener_ of 0 means none.
  if (listener_) target->remove_touch_listener(listener_);
  listener_ = 0;
  if (!on) return;
  // The target is the toggle or one of its children, so a strong pointer in the listener would
  // form a cycle and keep the toggle alive for ever.
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  listener_ = target->add_touch_listener([w](const engine::TouchEvent& e) {
    auto self = std::static_pointer_cast<Toggle>(w.lock());
    return self ? self->touch(e) : false;
  });
}

bool Toggle::touch(const engine::TouchEvent& e) {
  // The state flips once per tap, when the touch begins; later phases change nothing but still
  // answer true. The callback runs last and so sees the new state and look.
  if (e.phase == engine::TouchPhase::began) {
    state = !state;
    show_state();
    if (callback_) callback_(*this);
  }
  return true;
}

}  // namespace game::toggle
