/*
 * Changes a switch's state when a touch is lifted on it, and keeps radio buttons of one group
 * exclusive. make() enters a switch in its group, and set_state() then walks that group to turn
 * the others off. The group holds weak pointers, so it does not keep switches alive, and its
 * lookups skip those that are gone.
 */
#include "engine/widgets/switch.hpp"

namespace engine::widgets {

Switch* RadioGroup::selected() const {
  for (auto& w : members_)
    if (auto s = w.lock(); s && s->is_on()) return s.get();
  return nullptr;
}

std::vector<std::shared_ptr<Switch>> RadioGroup::members() const {
  std::vector<std::shared_ptr<Switch>> out;
  for (auto& w : members_)
    if (auto s = w.lock()) out.push_back(s);
  return out;
}

std::shared_ptr<Switch> Switch::make(const Context& ctx, SwitchOptions opts) {
  auto s = std::make_shared<Switch>(ctx, std::move(opts));
  s->add_touch_listener([raw = s.get()](const TouchEvent& e) { return raw->on_touch(e); });
  // Joining waits until here because the group needs a shared_ptr to the switch, which does not
  // exist inside the constructor.
  if (s->opts_.group) {
    // Entries of destroyed switches are dropped at each join, so the list does not keep growing as
    // screens come and go.
    std::erase_if(s->opts_.group->members_, [](const std::weak_ptr<Switch>& w) { return w.expired(); });
    s->opts_.group->members_.push_back(s);
    if (s->on_) s->set_state(true);  // the newest switch made on wins
  }
  return s;
}

Switch::Switch(const Context& ctx, SwitchOptions opts) : ctx_(ctx), opts_(std::move(opts)) {
  const bool round = opts_.style == SwitchStyle::radio;
  const double corner = round ? opts_.height / 2 : 3;
  if (!opts_.on_look) {
    auto r = std::make_shared<display::Rect>(opts_.width, opts_.height, corner);
    r->fill = {0.3f, 0.75f, 0.35f, 1};
    opts_.on_look = r;
  }
  if (!opts_.off_look) {
    auto r = std::make_shared<display::Rect>(opts_.width, opts_.height, corner);
    r->fill = {0.8f, 0.8f, 0.8f, 1};
    opts_.off_look = r;
  }
  insert(opts_.off_look);
  insert(opts_.on_look);
  on_ = opts_.initial_on;
  show_state();
}

void Switch::show_state() {
  opts_.on_look->is_visible = on_;
  opts_.off_look->is_visible = !on_;
}

void Switch::set_state(bool on) {
  on_ = on;
  show_state();
  // Turning a radio button off leaves the others alone, so a group can have none on. The others
  // are changed directly, without any callback.
  if (on && opts_.style == SwitchStyle::radio && opts_.group)
    for (auto& other : opts_.group->members())
      if (other.get() != this && other->on_) {
        other->on_ = false;
        other->show_state();
      }
}

void Switch::emit(const std::function<void(const SwitchEvent&)>& fn, const char* phase) {
  if (!fn) return;
  auto keep = shared_from_this();
  auto copy = fn;
  ctx_.run([&] { copy(SwitchEvent{phase, on_, this}); });
}

bool Switch::on_touch(const TouchEvent& e) {
  if (e.phase == TouchPhase::began) {
    pressed_ = true;
    touch_id_ = e.id;
    set_focus(e.id);
    emit(opts_.on_press, "began");
    return true;
  }
  if (!pressed_ || e.id != touch_id_) return false;
  // Where the finger wanders does not matter; only the place of the lift is tested.
  if (e.phase == TouchPhase::moved) return true;
  pressed_ = false;
  release_focus(e.id);
  if (e.phase == TouchPhase::ended && contains(*this, e)) {
    // A radio button that is already on stays on, yet its release is still reported. The state
    // changes before emit, so the event carries the new one.
    set_state(opts_.style == SwitchStyle::radio ? true : !on_);
    emit(opts_.on_release, "ended");
  } else {
    emit(opts_.on_release, "cancelled");
  }
  return true;
}

}  // namespace engine::widgets
