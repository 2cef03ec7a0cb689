/*
 * Builds image buttons and aligned labels as display groups that keep a copy of their options and
 * read it again whenever they are relabelled, touched or placed. A button's touch listener leads
 * to touch(), which takes the focus on a press, swaps the two images while the finger moves and
 * calls the handlers. A label without bounds has no text object, and its methods then do nothing.
 */
#include "game/core/ui.hpp"

#include "engine/widgets/context.hpp"

namespace game::ui {

using engine::display::Text;

namespace {
// A numeric string such as "30" is not a JSON number and gives the fallback.
double number_or(const Json& v, double fallback) { return v.is_number() ? v.get<double>() : fallback; }
engine::display::Color colour(const std::array<double, 4>& c) {
  return {float(c[0]), float(c[1]), float(c[2]), float(c[3])};
}
}  // namespace

std::shared_ptr<Button> newButton(ButtonOptions o) {
  auto b = std::make_shared<Button>();
  b->o_ = std::move(o);
  const auto& opt = b->o_;
  if (opt.id) b->name = *opt.id;  // scripts and tests find a button by its id
  b->face = std::make_shared<engine::display::Image>(opt.defaultSrc, opt.defaultX.value_or(0), opt.defaultY.value_or(0));
  b->insert(b->face);
  if (!opt.overSrc.empty()) {
    b->over = std::make_shared<engine::display::Image>(opt.overSrc, opt.overX.value_or(0), opt.overY.value_or(0));
    b->over->is_visible = false;
    b->insert(b->over);
  }
  if (opt.text) b->text(*opt.text);
  if (opt.x) b->x = *opt.x;
  if (opt.y) b->y = *opt.y;
  std::weak_ptr<engine::display::Node> w = b;
  b->listener_ = b->add_touch_listener([w](const engine::TouchEvent& e) {
    // The lock also keeps the button alive until touch() returns, even if a handler drops the
    // other references to it.
    auto self = std::static_pointer_cast<Button>(w.lock());
    return self ? self->touch(e) : false;
  });
  return b;
}

// Inserts the shadow first, then the eight outline copies, and the coloured text last so that it
// lies on top. That makes ten parts with the outline and two without.
void Button::text(const std::string& t) {
  for (auto& p : label_parts) p->remove_self();
  label_parts.clear();
  const double size = number_or(o_.size, 20);
  const double offset = number_or(o_.offset, 0);
  auto part = [&](double dx, double dy, engine::display::Color c) {
    auto p = std::make_shared<Text>(t, o_.font, size * 2);  // drawn at double resolution
    p->align = engine::display::TextAlign::center;
    // Undoes the doubled font size: size 20 is drawn at 40 and scaled by half.
    p->x_scale = p->y_scale = 0.5;
    p->color = c;
    p->x = dx;
    p->y = dy + offset;
    insert(p);
    label_parts.push_back(p);
  };
  const engine::display::Color black{0, 0, 0, 1};
  part(3, 2, black);
  if (!o_.outline.has_value()) {
    for (auto [dx, dy] : {std::pair{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}})
      part(dx, dy, black);
  }
  part(0, 0, colour(o_.textColor));
}

bool Button::touch(const engine::TouchEvent& e) {
  bool answer = true;
  if (e.phase == engine::TouchPhase::began) {
    if (over) {
      face->is_visible = false;
      over->is_visible = true;
    }
    // onEvent takes precedence: when it is set, onPress and onRelease are not called.
    if (o_.onEvent)
      answer = o_.onEvent({"press", o_.id});
    else if (o_.onPress)
      answer = o_.onPress(e);
    set_focus(e.id);
    focus_ = e.id;
    return answer;
  }
  // Later phases count only for the touch that pressed the button; another id is answered with
  // true and changes nothing.
  if (focus_ != e.id) return true;
  const bool inside = engine::widgets::contains(*this, e);
  if (e.phase == engine::TouchPhase::moved) {
    if (over) {
      over->is_visible = inside;
      face->is_visible = !inside;
    }
    return true;
  }
  face->is_visible = true;
  if (over) over->is_visible = false;
  if (e.phase == engine::TouchPhase::ended && inside) {
    if (o_.onEvent) {
      answer = o_.onEvent({"release", o_.id});
    } else if (o_.onRelease) {
      // A single-click button gives up its listener before the handler runs, so further taps
      // cannot call onRelease again. Buttons using onEvent do not come here and keep their
      // listener.
      if (!o_.multiClick && listener_) {
        remove_touch_listener(listener_);
        listener_ = 0;
      }
      answer = o_.onRelease(e);
    }
  }
  release_focus(e.id);
  focus_.reset();
  return answer;
}

std::shared_ptr<Label> newLabel(LabelOptions o) {
  auto l = std::make_shared<Label>();
  l->o_ = std::move(o);
  if (!l->o_.bounds) return l;
  l->text_object = std::make_shared<Text>(l->o_.text, l->o_.font, number_or(l->o_.size, 20));
  l->text_object->color = colour(l->o_.textColor);
  l->insert(l->text_object);
  l->place();
  l->text_object->anchor_y = 0;
  l->text_object->y = (*l->o_.bounds)[1];
  return l;
}

// Sets the anchor and x together. For a box with left 10 and width 100, x is 10 for "left", 110
// for "right" and 60 for any other value.
void Label::place() {
  if (!text_object || !o_.bounds) return;
  const auto& b = *o_.bounds;
  if (o_.align == "left") {
    text_object->anchor_x = 0;
    text_object->x = b[0];
  } else if (o_.align == "right") {
    text_object->anchor_x = 1;
    text_object->x = b[0] + b[2];
  } else {
    text_object->anchor_x = 0.5;
    text_object->x = b[0] + b[2] / 2;
  }
}

void Label::text(const std::optional<std::string>& t) {
  if (!t || !text_object) return;
  text_object->text = *t;
  place();
}

void Label::setFillColor(const Json& r, const Json& g, const Json& b, const Json& a) {
  if (!text_object) return;
  // Scales to 0..1: 51 becomes 0.2, and a missing alpha becomes 1, which is opaque.
  auto c = [](const Json& v) { return float(number_or(v, 255) / 255); };
  text_object->color = {c(r), c(g), c(b), c(a)};
}

}  // namespace game::ui
