/*
 * Builds the panel's buttons from the data table and plays the queued moves as a chain of
 * transitions. A press on a move button makes an icon that flies to the end of the pile. Its
 * arrival calls check_move, which starts the front icon's fade unless it is already running, and
 * the end of that fade removes the icon and calls check_move again. The chain thus feeds itself
 * until the queue is empty, when the owner is called without an id. The queue holds only keys; the
 * icons themselves are looked up in items under those keys.
 */
#include "game/leisure/disco_panel.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/tween/tween.hpp"
#include "engine/widgets/button.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/toggle.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"

namespace game::disco_panel {

using engine::display::Image;

namespace {
const std::string kUi = "images/interiors/disco/ui/";
constexpr std::size_t kQueueLimit = 20;
// Shared by the buttons and the queued icons, so an icon leaves its button at the same size: a row
// 60 wide is drawn 48 wide.
constexpr double kButtonScale = 0.8;
}  // namespace

// Reads the table once, on the first call. The rows stay in place for the rest of the run, so the
// pointers that dance_button hands out remain valid.
const std::vector<DanceButton>& dance_buttons() {
  static const std::vector<DanceButton> rows = [] {
    std::vector<DanceButton> out;
    const Json& d = data_table("data/leisure/disco.json", "HOME_DISCO");
    for (const Json& r : d.value("dance_buttons", Json::array())) {
      if (!r.is_object()) continue;
      DanceButton b;
      b.id = r.value("id", 0);
      b.name = r.value("name", "");
      b.kind = r.value("kind", "");
      b.image_off = r.value("image_off", "");
      b.image_on = r.value("image_on", "");
      b.button_type = r.value("button_type", "");
      b.width = utils::number_field(r, "width", 60);
      b.height = utils::number_field(r, "height", 60);
      b.dj = r.value("dj", false);
      out.push_back(b);
    }
    return out;
  }();
  return rows;
}

// Walks the rows in table order, so the first of two equal ids wins. Null for an unknown id, which
// press and display_move take as nothing to do.
const DanceButton* dance_button(int id) {
  for (const auto& b : dance_buttons())
    if (b.id == id) return &b;
  return nullptr;
}

// ---- the queued icon ----

MoveIcon::MoveIcon(const DanceButton& row) : id(row.id), kind(row.kind) {
  // The lit picture goes in after the unlit one and covers it. turn_on and fade_out touch only the
  // lit one, so the unlit picture shows through as it fades.
  auto off = std::make_shared<Image>(kUi + row.image_off, row.width, row.height);
  auto on = std::make_shared<Image>(kUi + row.image_on, row.width, row.height);
  off->name = "icon_off";
  on->name = "icon_on";
  insert(off);
  insert(on);
  items["icon_off"] = off;
  items["icon_on"] = on;
}

// A new move replaces one still under way. Moves and fades are kept under separate names, so shift
// can stop an icon's flight without stopping its fade.
void MoveIcon::move_to(double tx, double ty, std::function<void()> on_arrival, double time) {
  engine::tween::Params p(time, "outSine");
  p.on_complete = guard([on_arrival] {
    if (on_arrival) on_arrival();
  });
  cancel_transition("move");
  transitions.set("move", lib_object::tweens().to(std::static_pointer_cast<Node>(shared_from_this()), {{"x", tx}, {"y", ty}}, p));
}

void MoveIcon::fade_out(double time, std::function<void()> on_end) {
  is_fading = true;
  auto on = items["icon_on"];
  // The delay is taken out of the fade's length, so the whole lasts `time`: 2000 gives 250 ms of
  // waiting and 1750 of fading. Below 250 the fade has no length, but the delay still stands.
  engine::tween::Params p(std::max(time - 250, 0.0), "inSine");
  p.delay = 250;
  p.on_complete = guard([on_end] {
    if (on_end) on_end();
  });
  cancel_transition("fade");
  transitions.set("fade", lib_object::tweens().to(on, {{"alpha", 0.01}}, p));
}

void MoveIcon::turn_on(bool on) { items["icon_on"]->is_visible = on; }

// ---- the panel ----

DancePanel::DancePanel(PanelParams p) : p_(std::move(p)) {
  W = lib_dimensions::W();
  H = lib_dimensions::H();
  name = "dance_panel";
  x = p_.x;
  y = p_.y;
}

// The panel stands at the view's middle (moved by its place from there), its two columns by
// the side edges and down from the lower edge, and its queue along the lower edge. Laid out when
// it is placed and again at each change of the window's shape.
void DancePanel::lay_out() {
  // The old height is needed at the end to tell how far the lower edge has moved.
  const double was_h = H;
  W = lib_dimensions::W();
  H = lib_dimensions::H();
  double mx = lib_dimensions::center_x(), my = lib_dimensions::center_y();
  // The view's middle is in content coordinates and the panel's place is in its parent's, hence
  // the conversion. Without a parent the middle is used as it is.
  if (auto* g = parent()) {
    const double cx = mx, cy = my;
    g->content_to_local(cx, cy, mx, my);
  }
  x = mx + p_.x;
  y = my + p_.y;
  const double s = utils::get_safe_offset();
  for (const auto& row : dance_buttons()) {
    auto it = items.find("button_" + std::to_string(row.id));
    if (it == items.end()) continue;
    // Ids up to 5 stand on the left, the rest on the right, and each column counts its rows from
    // 0: id 10 is row 4, at H / 2 - 240 + 192.
    it->second->x = (row.id <= 5 ? -1 : 1) * (W / 2 - 40 - s);
    it->second->y = H / 2 - 240 + double((row.id - 1) % 5) * 48;
  }
  // A queued icon keeps to the lower edge; one on its way lands in its slot, laid out anew.
  for (const auto& key : queue)
    if (auto it = items.find(key); it != items.end()) it->second->y += (H - was_h) / 2;
}

// In the panel's own coordinates, where the lower edge is at H / 2. k must be at least 1, since
// the subtraction is unsigned; slot 3 lies at x 10.
std::pair<double, double> DancePanel::slot(std::size_t k) const { return {5.0 * double(k - 1), H / 2 - 25}; }

void DancePanel::build() {
  add_layer("controls");
  add_layer("moves_display");
  // The buttons belong to the panel, so their callbacks hold it weakly; a strong pointer would
  // keep the two alive through each other.
  std::weak_ptr<DancePanel> self = std::static_pointer_cast<DancePanel>(shared_from_this());
  for (const auto& row : dance_buttons()) {
    const std::string key = "button_" + std::to_string(row.id);
    const double w = row.width * kButtonScale, h = row.height * kButtonScale;
    engine::display::NodePtr node;
    if (row.button_type == "toggle") {
      toggle::Options o;
      o.state = false;
      o.off = kUi + row.image_off;
      o.on = kUi + row.image_on;
      o.onWidth = o.offWidth = w;
      o.onHeight = o.offHeight = h;
      const int id = row.id;
      // The switch goes straight to the owner, past press, so neither `enabled` nor touch_callback
      // plays a part in it.
      o.callback = [self, id](toggle::Toggle& t) {
        auto panel = self.lock();
        if (panel && panel->p_.callback) panel->p_.callback(id, std::static_pointer_cast<engine::display::Node>(t.shared_from_this()));
      };
      node = toggle::make(&o);
    } else {
      engine::widgets::ButtonOptions o;
      o.id = key;
      o.width = w;
      o.height = h;
      o.default_look = std::make_shared<Image>(kUi + row.image_off, w, h);
      o.over_look = std::make_shared<Image>(kUi + row.image_on, w, h);
      const int id = row.id;
      o.on_press = [self, id](const engine::widgets::ButtonEvent& e) {
        if (auto panel = self.lock()) panel->press(id, e.touch);
      };
      node = engine::widgets::Button::make(lib_items::widget_context(), std::move(o));
    }
    if (!node) continue;
    node->name = key;
    layers["controls"]->insert(node);
    items[key] = node;
    // The owner is handed the switch while the panel is still being built, before it has been
    // placed or enabled.
    if (row.button_type == "toggle" && p_.callback) p_.callback(row.id, node);
  }
  window_edges::follow(shared_from_this(), [this] { lay_out(); });
}

// Only moves ask the condition, and having none counts as a yes. touch_callback hears of the press
// even when the condition or a full queue turned the move down.
void DancePanel::press(int id, const engine::TouchEvent& e) {
  if (!enabled) return;
  const DanceButton* row = dance_button(id);
  if (!row) return;
  auto button = items["button_" + std::to_string(id)];
  if (row->kind == "move") {
    if (!p_.condition || p_.condition(e)) display_move(id, button);
  } else if (p_.callback) {
    p_.callback(id, button);
  }
  if (p_.touch_callback) p_.touch_callback(e);
}

void DancePanel::display_move(std::optional<int> id, const engine::display::NodePtr& button) {
  if (!id || queue.size() >= kQueueLimit || !queue_alive_) return;
  const DanceButton* row = dance_button(*id);
  if (!row) return;
  // Counted only once the move is accepted, so refused presses leave no gaps in the keys.
  ++moves_cnt;
  auto icon = std::make_shared<MoveIcon>(*row);
  const std::string key = "move_" + std::to_string(moves_cnt);
  icon->name = key;
  if (button) {
    icon->x = button->x;
    icon->y = button->y;
  }
  icon->x_scale = icon->y_scale = kButtonScale;
  icon->turn_on(true);
  layers["moves_display"]->insert(0, icon);
  items[key] = icon;
  queue.push_back(key);
  // The icon is already in the queue, so the queue's size is its own slot, counted from 1.
  const auto [sx, sy] = slot(queue.size());
  // Arrival settles the whole pile, then starts this move if nothing is playing yet.
  icon->move_to(sx, sy, guard([this] {
    shift();
    check_move();
  }));
  rt().bus().post("daily_challenge", Json{{"task", "dance_move"}});
  if (auto& gn = globals().gamenetworks) gn->increment_achievement("achievement_disco_dancer", 1);
}

// Puts every queued icon into its slot at once, ending any flight. A flight cut short does no
// harm: check_move runs right after, or is what called this, and the chain reaches that icon in
// its turn.
void DancePanel::shift() {
  for (std::size_t k = 1; k <= queue.size(); ++k) {
    auto it = items.find(queue[k - 1]);
    if (it == items.end()) continue;
    auto icon = std::static_pointer_cast<MoveIcon>(it->second);
    icon->cancel_transition("move");
    const auto [sx, sy] = slot(k);
    icon->x = sx;
    icon->y = sy;
  }
}

void DancePanel::check_move() {
  if (!queue_alive_) return;
  if (queue.empty()) {
    if (p_.callback) p_.callback(std::nullopt, nullptr);
    return;
  }
  auto it = items.find(queue.front());
  if (it == items.end()) return;
  auto icon = std::static_pointer_cast<MoveIcon>(it->second);
  // Later icons arrive while the front one is playing; without this test each arrival would start
  // it again.
  if (icon->is_fading) return;
  shift();
  icon->turn_on(true);
  const std::string key = queue.front();
  // The fade is the move's playing time. The key is copied because the queue's front is erased
  // when it ends.
  icon->fade_out(2000, guard([this, key] {
    if (!queue.empty() && queue.front() == key) queue.erase(queue.begin());
    destroy_item(key);
    check_move();
  }));
  if (p_.callback) p_.callback(icon->id, icon);
}

// The switch has to be disabled itself, as `enabled` only stops what comes through press.
void DancePanel::enable(bool on) {
  for (const auto& row : dance_buttons()) {
    auto it = items.find("button_" + std::to_string(row.id));
    if (it == items.end()) continue;
    if (auto t = std::dynamic_pointer_cast<toggle::Toggle>(it->second)) t->setEnabled(on);
    if (auto b = std::dynamic_pointer_cast<engine::widgets::Button>(it->second)) b->set_enabled(on);
  }
  enabled = on;
}

// Empties the queue without telling the owner. With `keep` false the queue also stays shut:
// display_move and check_move then do nothing. Keys begin again at move_1.
void DancePanel::reset(bool keep) {
  for (const auto& k : queue) destroy_item(k);
  queue.clear();
  moves_cnt = 0;
  queue_alive_ = keep;
}

void DancePanel::destroy() {
  if (destroyed()) return;
  // The owner's callbacks go first, so nothing that happens while the panel is taken down can
  // reach it.
  p_.callback = nullptr;
  p_.condition = nullptr;
  p_.touch_callback = nullptr;
  reset(false);
  LibObject::destroy();
}

DancePanelPtr new_dance_panel(PanelParams p) {
  // Read before the parameters are moved away. The panel must be in its group before lay_out,
  // which converts through the parent, and built before enable, which goes over the buttons.
  auto* group = p.group;
  auto panel = std::make_shared<DancePanel>(std::move(p));
  panel->build();
  if (group) group->insert(panel);
  panel->lay_out();
  panel->enable(true);
  panel->reset(true);
  return panel;
}

}  // namespace game::disco_panel
