// The furniture edit stick: a pin beside an editable item that opens a panel with two arrows
// around a price button; one stick is open at a time and its price button is the HUD's.
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
// Shows a pin that grows in beside an item and, when tapped, opens a small panel under the stick's
// "expanded" layer. Building is split in two: the constructor makes the pin, and start() puts the
// stick into the HUD, which needs a shared pointer to it. The HUD's items map ties the sticks
// together: each is found there to be closed when another opens, and the open one lends its price
// button to the "price_button" entry. Input is switched off while the panel opens or closes, and
// the panel's parts are destroyed only when the closing has ended. The callback gets 0 for opening
// and -1 or 1 for the arrows.
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

// The stick's image with the reversed suffix before its extension.
std::string with_suffix(const std::string& file, const std::string& suffix) {
  const auto dot = file.rfind('.');
  // "a/pin.png" with "_r" gives "a/pin_r.png"; a name without a dot gets the suffix at its end.
  return dot == std::string::npos ? file + suffix : file.substr(0, dot) + suffix + file.substr(dot);
}

NodePtr image(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

// A part's width as drawn.
double drawn_width(const NodePtr& n) {
  if (!n) return 0;
  // Only the part's own transform is applied, so the squeeze of the layer during the opening
  // doesn't falsify the width.
  auto b = n->bounds_under(n->local_transform());
  return b.x_max - b.x_min;
}
}  // namespace

// Makes the pin and its touch listener but doesn't touch the HUD or start a tween, because
// shared_from_this() isn't usable in a constructor. start() has to follow.
EditButton::EditButton(const Json& p, EditCallback callback) : callback_(std::move(callback)) {
  params = p;
  name = "button_edit";
  props["kind"] = "button";
  item = utils::text_field(p, "item");
  reversed_ = utils::is_true(p, "r");
  const EditStickDef& d = defs().edit_stick;
  const std::string suffix = reversed_ ? d.reversed_suffix : "";
  // Variants that unlock exactly at the player's level and are not owned make the pin "new".
  const std::string def_name = utils::text_field(p, "def_name");
  const Json& list = home_lib_inventory::def_list(def_name);
  const Json* lv = lib_stats::get_stats_data("level", true);
  // Without a numeric level this is -1, which matches no positive unlock level, so nothing counts
  // as new.
  const double level = lv && lv->is_number() ? lv->get<double>() : -1;
  if (list.is_array()) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Variant ids count from 1 while the list counts from 0. At level 5, an unowned variant at
      // index 3 with locked 5 is noted as "4".
      const int id = static_cast<int>(i) + 1;
      const Json& row = list[i];
      const double locked = row.is_object() ? row.value("locked", 0.0) : 0.0;
      // A locked value of 0 means no unlock level, so such a variant isn't new even when the level
      // is 0. Variants unlocked at earlier levels don't count either.
      if (locked != 0 && locked == level && !lib_stats::is_item_owned("furniture", def_name, id))
        new_ids[std::to_string(id)] = true;
    }
  }
  pin = std::make_shared<engine::display::Group>();
  // Named by its item, so a script can tap one stick among many.
  pin->name = "button_edit_" + item;
  pin->props = {{"name", "button_edit"}, {"kind", "button"}, {"item", item}, {"new_ids", new_ids}};
  const bool is_new = !new_ids.empty();
  const double pw = d.pin_width, ph = d.pin_height;
  pin_on = new_image({{"image", with_suffix(is_new ? d.pin_new : d.pin, suffix)}, {"width", pw}, {"height", ph}}, pin.get());
  pin_off = new_image({{"image", with_suffix(d.pin_pressed, suffix)}, {"width", pw}, {"height", ph}}, pin.get());
  pin_off->is_visible = false;
  const double ax = reversed_ ? d.anchor_reversed_x : d.anchor_x, ay = reversed_ ? d.anchor_reversed_y : d.anchor_y;
  for (auto& n : {pin_on, pin_off}) {
    // Shifts the image so that the anchor fraction falls on the pin's origin: with a width of 40
    // and an anchor of 0.25, x is 10 and the image spans -10 to 30.
    n->x = (0.5 - ax) * pw;
    n->y = (0.5 - ay) * ph;
  }
  // Flips the pin alone; the panel hangs on the stick itself and keeps its direction.
  if (utils::is_true(p, "h_flip")) pin->x_scale = -1;
  insert(pin);
  items["button_edit"] = pin;
  pin->add_touch_listener([this](const engine::TouchEvent& e) { return pin_touch(e); });
  x = p.value("x", 0.0);
  y = p.value("y", 0.0);
}

EditButton::~EditButton() = default;

void EditButton::start() {
  auto& hud = main_interface();
  // hide_others finds sticks through this entry. The key holds the item name, so a later stick for
  // the same item takes over the entry.
  hud->items["button_edit_" + item] = shared_from_this();
  // A group that is still alive comes first, then the HUD's "edit_buttons" layer, then the HUD
  // itself.
  if (auto g = group_.lock()) g->insert(shared_from_this());
  else if (hud->layers.count("edit_buttons")) hud->layers.at("edit_buttons")->insert(shared_from_this());
  else hud->insert(shared_from_this());
  x_scale = y_scale = 0.0001;
  engine::tween::Params grow(1500, "outElastic");
  transitions.set("grow", lib_object::tweens().to(shared_from_this(), {{"xScale", 1}, {"yScale", 1}}, grow));
  // A stick destroyed while open would otherwise leave its price button in the HUD's items.
  on_destroy = [this] { link_to_interface(false); };
}

void EditButton::enable(bool on) { is_enabled = on; }

// Shows the pressed image while the finger is on the pin and opens the panel on release inside it.
// While disabled, the stick declines a new touch but still takes the later phases.
bool EditButton::pin_touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!is_enabled) return e.phase == TouchPhase::began ? false : true;
  const bool inside = is_within_bounds(pin, touch_json(e));
  if (e.phase == TouchPhase::began) {
    // With the focus held, moves outside the pin still arrive, which lets the pressed image follow
    // the finger off the pin and back.
    pin->set_focus(e.id);
    pin_focused_ = true;
    pin_off->is_visible = true;
    pin_on->is_visible = false;
    return true;
  }
  if (!pin_focused_) return true;
  if (e.phase == TouchPhase::moved) {
    pin_off->is_visible = inside;
    pin_on->is_visible = !inside;
    return true;
  }
  pin_focused_ = false;
  pin->release_focus(e.id);
  pin_off->is_visible = false;
  pin_on->is_visible = true;
  // A cancelled touch or a release outside only restores the image.
  if (e.phase != TouchPhase::ended || !inside) return true;
  sounds::play_sound("button_sound");
  if (expanded) return true;
  // Has to come before expand(true): it closes every stick in the HUD's items, this one included,
  // and here this one is still closed and so left alone.
  hide_others();
  expand(true);
  if (callback_) callback_(pin, 0);
  return true;
}

void EditButton::hide_others() {
  auto& hud = main_interface();
  if (!hud) return;
  // Collected first because expand(false) can erase "price_button" from the very map being walked.
  // The shared pointers also keep the sticks alive through the loop.
  std::vector<std::shared_ptr<EditButton>> sticks;
  for (auto& [key, node] : hud->items)
    if (auto s = std::dynamic_pointer_cast<EditButton>(node)) sticks.push_back(s);
  for (auto& s : sticks) s->expand(false);
}

// Opens or closes the panel; asking for the state it is already in does nothing. The layer is made
// at the first opening and kept, while the parts in it are built anew at each one.
void EditButton::expand(bool on) {
  if (on == expanded) return;
  auto self = std::static_pointer_cast<EditButton>(shared_from_this());
  if (on) {
    if (parent()) parent()->to_front(this);
    if (!layers.count("expanded")) {
      auto layer = named_layer(*this, "expanded");
      const EditStickDef& d = defs().edit_stick;
      layer->x = reversed_ ? d.panel_reversed_x : d.panel_x;
      layer->y = reversed_ ? d.panel_reversed_y : d.panel_y;
    }
    auto& layer = layers.at("expanded");
    offset_x = params.value("offset_x", 0.0);
    offset_y = params.value("offset_y", 0.0);
    // The frame takes touches without acting, so that a tap on the panel doesn't reach what lies
    // behind it.
    auto swallow = [](const engine::TouchEvent&) { return true; };
    const EditStickDef& d = defs().edit_stick;
    const double bar_w = d.bar.width, cap_w = d.cap.width;
    auto bar = image(d.bar.image, bar_w, d.bar.height, layer.get(), offset_x, offset_y);
    bar->name = "frame_m";
    // The caps sit flush with the bar's ends: with a bar of 100 and caps of 10, their centres are
    // 55 from the middle.
    auto cap_l = image(d.cap.image, cap_w, d.cap.height, layer.get(), offset_x - bar_w / 2 - cap_w / 2, offset_y);
    cap_l->name = "frame_l";
    auto cap_r = image(d.cap.image, cap_w, d.cap.height, layer.get(), offset_x + bar_w / 2 + cap_w / 2, offset_y);
    cap_r->name = "frame_r";
    cap_r->x_scale = -1;
    for (auto& n : {bar, cap_l, cap_r}) n->add_touch_listener(swallow);
    items["frame_m"] = bar;
    items["frame_l"] = cap_l;
    items["frame_r"] = cap_r;
    for (int dir : {-1, 1}) {
      auto arrow = image(d.arrow.image, d.arrow.width, d.arrow.height, layer.get(), offset_x + dir * bar_w / 2, offset_y);
      arrow->name = dir < 0 ? "arrow_l" : "arrow_r";
      if (dir < 0) arrow->x_scale = -1;
      arrow->props["direction"] = dir;
      // The arrow owns this listener, so a shared pointer in it would keep the arrow alive for
      // good.
      std::weak_ptr<Node> wa = arrow;
      arrow->add_touch_listener([this, wa](const engine::TouchEvent& e) { return arrow_touch(e, wa.lock()); });
      items[arrow->name] = arrow;
    }
    std::weak_ptr<Interface> wh = main_interface();
    price_button = new_price_button(
        [wh](const TapEvent& t) {
          if (auto h = wh.lock()) h->button_handler(t.target, t.object);
        },
        {{"hide_bg", true}, {"hide_text", true}, {"width", 10}});
    price_button->name = "price_button";
    mark_spending(*price_button->buy_item_button, Spender::furniture_price);
    layer->insert(price_button);
    items["price_button"] = price_button;
    reposition_price_button();
    link_to_interface(true);
    layer->x_scale = 0.15;
    layer->y_scale = 0.55;
    layer->is_visible = true;
    // Neither the pin nor the arrows act until the opening tween is done.
    enable(false);
    engine::tween::Params open(250, "outSine");
    open.on_complete = guard([this] { enable(true); });
    transitions.set("expand", lib_object::tweens().to(layer, {{"xScale", 1}, {"yScale", 1}}, open));
    expanded = true;
    return;
  }
  // The HUD lets go of the price button at once, though the button itself stays drawn until the
  // closing ends.
  link_to_interface(false);
  auto& layer = layers.at("expanded");
  enable(false);
  engine::tween::Params close(150, "inSine");
  // The parts go only after the 150 ms of closing, so that they shrink with the panel. Input comes
  // back after they are gone, so a tap can't reopen the panel while old parts are still in it.
  close.on_complete = guard([this] {
    for (const char* k : {"price_button", "frame_l", "frame_m", "frame_r", "arrow_l", "arrow_r"}) destroy_item(k);
    price_button.reset();
    enable(true);
  });
  transitions.set("expand", lib_object::tweens().to(layer, {{"xScale", 0.15}, {"yScale", 0.55}}, close));
  expanded = false;
}

// Takes each touch it gets, even when disabled, so nothing falls through to the room. The
// "focused" mark ties a release to a press that began on this arrow.
bool EditButton::arrow_touch(const engine::TouchEvent& e, const NodePtr& arrow) {
  using engine::TouchPhase;
  if (!arrow || !is_enabled) return true;
  if (e.phase == TouchPhase::began) {
    arrow->set_focus(e.id);
    arrow->props["focused"] = true;
    return true;
  }
  if (e.phase == TouchPhase::moved || !arrow->props.value("focused", false)) return true;
  arrow->props["focused"] = false;
  arrow->release_focus(e.id);
  if (!is_within_bounds(arrow, touch_json(e))) return true;
  bounce_button(arrow);
  if (callback_) callback_(pin, arrow->props.value("direction", 0));
  // Done after the callback, since a change of variant can alter the widths that the placing
  // depends on.
  reposition_price_button();
  return true;
}

void EditButton::reposition_price_button() {
  if (!price_button) return;
  auto right_edge_at = [&](const NodePtr& part) {
    if (!part) return;
    const double w = drawn_width(part);
    // The pill's origin is its right edge, the switch's its centre: both end at offset + w / 2.
    const bool right_origin = part == price_button->buy_item_button;
    // For a pill 60 wide at offset 0, x is 30 and it spans -30 to 30; a switch of the same width
    // gets x 0 and covers the same span.
    part->x = offset_x + w / 2 - (right_origin ? 0 : w / 2);
    part->y = offset_y;
  };
  right_edge_at(price_button->buy_item_button);
  right_edge_at(price_button->use_switch);
  auto& note = price_button->locked_info;
  note->x = offset_x - drawn_width(note) / 2;
  // "force_locked" counts only as "up" or "down". Otherwise the note goes below a reversed stick
  // and above a normal one.
  std::string side = utils::text_field(params, "force_locked");
  if (side != "up" && side != "down") side = reversed_ ? "down" : "up";
  note->set_orientation(side);
  note->y = side == "down" ? offset_y + 22 : offset_y - 22.5;
  if (auto it = price_button->items.find("mark_icon"); it != price_button->items.end()) {
    it->second->x = offset_x;
    it->second->y = -15;
  }
}

void EditButton::link_to_interface(bool on) {
  auto& hud = main_interface();
  if (!hud) return;
  if (on) {
    if (price_button) hud->items["price_button"] = price_button;
    return;
  }
  auto it = hud->items.find("price_button");
  // Erased only if the entry is this stick's own button, because another stick may have put its
  // button there since.
  if (it != hud->items.end() && price_button && it->second == price_button) hud->items.erase(it);
}

// Returns null when there is no HUD, so callers have to check. The group is set before start(),
// which reads it to choose the parent.
std::shared_ptr<EditButton> new_edit_button(const Json& params, EditCallback callback,
                                            const engine::display::GroupPtr& group) {
  if (!main_interface()) {
    LOG("edit stick " + utils::text_field(params, "item") + " without a HUD");
    return nullptr;
  }
  auto stick = std::make_shared<EditButton>(params, std::move(callback));
  stick->group_ = group;
  stick->start();
  return stick;
}

}  // namespace game::home_lib_interface
