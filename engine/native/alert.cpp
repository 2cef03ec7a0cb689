/*
 * Keeps the open alerts in a list, draws each into the layer and reports the button chosen. show()
 * trims the buttons, builds the view and adds the entry; touches, scripts and a host's look come
 * back through press(), and cancel() joins them in close(). close() removes the entry and its
 * drawing first and posts the answer for a later frame, so the callback finds the alert already
 * gone. One key listener serves the whole list. Callbacks that may outlive the object hold a weak
 * copy of its life token and check it before they touch anything.
 */
#include "engine/native/alert.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/native/modal_view.hpp"

namespace engine::native {

namespace {
const log::Logger logger{"ALERT"};
constexpr double pad = 16;
constexpr double gap = 8;  // between the title and the text
constexpr double title_size = 17, text_size = 13, label_size = 15;

// Wraps at 260 - 2 * 16 = 228, the box less its padding on both sides.
std::shared_ptr<display::Text> wrapped(const std::string& name, const std::string& s, double size, display::Color c) {
  auto t = std::make_shared<display::Text>(s, "", size);
  t->name = name;
  t->color = c;
  t->align = display::TextAlign::center;
  t->wrap_width = Alerts::box_width - 2 * pad;
  return t;
}
}  // namespace

Alerts::Alerts(Runtime& rt, display::GroupPtr layer) : rt_(rt), layer_(layer) {}

Alerts::~Alerts() {
  if (key_listener_) rt_.input().remove_listener(key_listener_);
  if (auto layer = layer_.lock())  // a layer already gone took its children with it
    for (auto& a : open_)
      if (a.view) layer->remove(a.view.get());
}

std::optional<AlertId> Alerts::top() const {
  if (open_.empty()) return std::nullopt;
  return open_.back().id;
}

const AlertOptions* Alerts::options(AlertId id) const {
  for (const auto& a : open_)
    if (a.id == id) return &a.opts;
  return nullptr;
}

display::GroupPtr Alerts::view(AlertId id) const {
  for (const auto& a : open_)
    if (a.id == id) return a.view;
  return nullptr;
}

AlertId Alerts::show(AlertOptions opts, std::function<void(const AlertAnswer&)> done) {
  if (opts.buttons.empty()) opts.buttons.push_back("OK");
  if (opts.buttons.size() > max_buttons) {
    logger.always("an alert takes at most three buttons; dropped " + std::to_string(opts.buttons.size() - max_buttons));
    opts.buttons.resize(max_buttons);
  }
  // The options are moved into the entry here, so later steps read them from there and not from
  // `opts`.
  Open a{next_id_++, std::move(opts), std::move(done), nullptr};
  a.view = build_view(a);
  if (auto layer = layer_.lock(); layer && a.view) layer->insert(a.view);
  open_.push_back(std::move(a));
  if (!key_listener_) key_listener_ = rt_.input().add_key_listener([](const KeyEvent&) { return true; });
  logger("show \"" + open_.back().opts.title + "\"");
  return open_.back().id;
}

display::GroupPtr Alerts::build_view(const Open& a) {
  if (look_) {
    std::weak_ptr<int> alive = life_;
    const AlertId id = a.id;
    // The host may keep this function after the alert or the whole object is gone. The token is
    // checked before `this` is used, and press() refuses an id that is no longer open. A look that
    // returns null falls through to the plain drawing.
    if (auto g = look_(a.opts, [this, alive, id](int index) {
          if (!alive.expired()) press(id, index);
        }))
      return g;
  }
  auto g = make_modal_view(rt_.screen(), "alert", 0.4f);

  // The title and the text wrap to the box, which grows to hold them and the buttons.
  auto title = wrapped("alert_title", a.opts.title, title_size, {0.1f, 0.1f, 0.15f, 1});
  auto text = wrapped("alert_text", a.opts.text, text_size, {0.2f, 0.2f, 0.25f, 1});
  // An empty string counts as no height, so it leaves neither a blank line nor a gap in the box.
  const double title_h = a.opts.title.empty() ? 0 : title->height();
  const double text_h = a.opts.text.empty() ? 0 : text->height();
  const double text_block = title_h + (title_h > 0 && text_h > 0 ? gap : 0) + text_h;
  const double n = static_cast<double>(a.opts.buttons.size());
  // With a title 20 high, a text 40 high and one button, the text block is 20 + 8 + 40 = 68 and
  // the box 16 + 68 + 16 + 56 = 156. The last pad lies under the bottom button.
  const double box_h = pad + text_block + pad + n * (button_height + pad);
  auto box = std::make_shared<display::Rect>(box_width, box_h, 8);
  box->name = "alert_box";
  box->fill = {0.96f, 0.96f, 0.96f, 1};
  box->props["title"] = a.opts.title;
  box->props["text"] = a.opts.text;
  // Takes touches that land on the box but beside its buttons.
  box->add_touch_listener([](const TouchEvent&) { return true; });
  g->insert(box);
  // Positions count from the box's centre: a box 156 high has its content start at -78 + 16 = -62.
  const double top = -box_h / 2 + pad;
  title->y = top + title_h / 2;
  // Measured up from the end of the text block, so it holds with or without a title.
  text->y = top + text_block - text_h / 2;
  if (title_h > 0) g->insert(title);
  if (text_h > 0) g->insert(text);

  // Buttons stacked under the text, first button on top. Each is a group named by its label
  // (what a script taps), holding the pressable shape and the label drawn on it.
  double y = top + text_block + pad + button_height / 2;
  for (std::size_t i = 0; i < a.opts.buttons.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    auto holder = std::make_shared<display::Group>();
    holder->name = a.opts.buttons[i];
    holder->y = y;
    y += button_height + pad;
    auto b = std::make_shared<display::Rect>(box_width - 2 * pad, button_height, 6);
    b->name = "alert_button_" + std::to_string(index);
    b->fill = {0.2f, 0.5f, 0.9f, 1};
    b->props["label"] = a.opts.buttons[i];
    auto label = wrapped(b->name + "_label", a.opts.buttons[i], label_size, {1, 1, 1, 1});
    label->wrap_width = box_width - 4 * pad;
    std::weak_ptr<int> alive = life_;
    const AlertId id = a.id;
    // Takes the touch in its other phases too, but presses on release.
    b->add_touch_listener([this, alive, id, index](const TouchEvent& e) {
      if (alive.expired()) return false;
      if (e.phase == TouchPhase::ended) press(id, index);
      return true;
    });
    holder->insert(b);
    holder->insert(label);
    g->insert(holder);
  }
  return g;
}

bool Alerts::close(AlertId id, int index, bool cancelled) {
  auto it = std::find_if(open_.begin(), open_.end(), [id](const Open& a) { return a.id == id; });
  if (it == open_.end()) return false;
  // Checked before anything is changed, so a refused press leaves the alert open. Cancelling has
  // no button and skips the range check.
  if (!cancelled && (index < 1 || index > static_cast<int>(it->opts.buttons.size()))) return false;
  // Moved out before the erase, which invalidates the iterator; the view and the callback are
  // still needed below.
  Open a = std::move(*it);
  open_.erase(it);
  if (auto layer = layer_.lock(); layer && a.view) layer->remove(a.view.get());
  // With alerts stacked, keys stay blocked until the last one closes.
  if (open_.empty() && key_listener_) {
    rt_.input().remove_listener(key_listener_);
    key_listener_ = 0;
  }
  AlertAnswer answer{id, cancelled ? 0 : index, cancelled};
  std::weak_ptr<int> alive = life_;
  post_next_frame(rt_, [alive, answer, done = std::move(a.done)] {
    if (!alive.expired() && done) done(answer);
  });
  return true;
}

bool Alerts::press(AlertId id, int index) { return close(id, index, false); }

bool Alerts::press_top(int index) {
  auto t = top();
  return t && press(*t, index);
}

bool Alerts::cancel(AlertId id) { return close(id, 0, true); }

}  // namespace engine::native
