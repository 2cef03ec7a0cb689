/*
 * Turns an ad template and its asset data, both JSON, into a live view. new_creative_view checks
 * the input, cuts the view into blocks, orders the items by z, then builds, places and wires each
 * one in turn, so a later item can refer to an earlier one. Touches and the back key lead to
 * close, which reports through on_close whether the ad was followed and then destroys the view.
 * Key listener, timer and touch callbacks reach the view through weak pointers, so it must be
 * owned by a shared_ptr before start(true) runs.
 */
#include "game/lib_ads/lib_ads_zerilo_view.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/display/downloaded.hpp"
#include "engine/core/json_file.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/bitmap_font.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/native/launcher.hpp"
#include "engine/native/native.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/parental_gate.hpp"

namespace game::lib_ads_zerilo {
namespace {
engine::log::Logger LOG{"LIB_ADS_ZERILO"};
using engine::display::Node;
using engine::display::NodePtr;

// A missing key gives no value, and a present one is left to json_number to accept or reject. num
// folds both outcomes into its fallback, while RatingStrip uses the difference to leave a part
// out.
std::optional<double> field_number(const Json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? std::nullopt : engine::native::json_number(*it);
}
double num(const Json& o, const char* key, double fallback) { return field_number(o, key).value_or(fallback); }
// A flag counts as set when it is present and not false.
bool flag(const Json& o, const char* key) {
  auto it = o.find(key);
  // Null counts as unset too. The comparison is with a JSON false, so a number 0 or an empty
  // string still counts as set.
  return it != o.end() && !it->is_null() && *it != false;
}
std::string text(const Json& o, const char* key) {
  auto it = o.find(key);
  // Missing and null both become an empty string, so callers can compare the result without
  // testing for the key first.
  return it == o.end() || it->is_null() ? "" : utils::to_text(*it);
}
// Text after the last slash: "a/b/pic.png" gives "pic.png", text without a slash comes back whole,
// and a trailing slash gives an empty string.
std::string last_segment(const std::string& address) {
  const auto slash = address.find_last_of('/');
  return slash == std::string::npos ? address : address.substr(slash + 1);
}

// Kept as a module in globals, so the font is declared once per module instance and not once per
// strip.
struct Fonts {
  engine::display::BitmapFontManager manager;
  bool declared = false;
};
engine::display::BitmapFontPtr count_font() {
  auto& f = globals().module<Fonts>();
  if (!f.declared) {
    f.manager.add("open_sans_regular_64", "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", 64);
    f.declared = true;
  }
  return f.manager.get("open_sans_regular_64");
}

// A list of colour components (red, green, blue, alpha; 1 for a missing one) as a shape's
// fill, or as the tint of anything else.
void set_colour(Node& n, const Json& list) {
  // Anything but an array leaves the present colour as it is.
  if (!list.is_array()) return;
  auto component = [&](std::size_t i) { return i < list.size() && list[i].is_number() ? float(list[i].get<double>()) : 1.0f; };
  const engine::display::Color c{component(0), component(1), component(2), component(3)};
  if (auto* shape = dynamic_cast<engine::display::Shape*>(&n)) shape->fill = c;
  else n.tint = c;
}

// The properties a template may set on what it draws.
void apply_custom_params(Node& n, const Json& params) {
  // Works as a fixed list of permitted keys: a key outside it is logged and dropped, and a
  // permitted key with an unusable value is ignored without a log line.
  if (!params.is_object()) return;
  for (auto& [key, value] : params.items()) {
    if (key == "color") {
      set_colour(n, value);
    } else if (key == "isVisible") {
      if (value.is_boolean()) n.is_visible = value.get<bool>();
    } else if (key == "x" || key == "y" || key == "alpha" || key == "rotation" || key == "xScale" || key == "yScale") {
      if (auto v = engine::native::json_number(value)) n.set_number(key, *v);
    } else {
      LOG("template property refused: " + key);
    }
  }
}

// Fill filters: only the Gaussian blur, with its own two parameters.
constexpr const char* k_blur = "filter.blurGaussian";
// "blur" takes precedence over "effect": when it is present and not null the function returns
// before "effect" is looked at. A blur value that isn't numeric still blurs, with size 64.
void apply_filters(Node& n, const Json& item) {
  if (item.contains("blur") && !item["blur"].is_null()) {
    const double size = engine::native::json_number(item["blur"]).value_or(64);
    n.set_effect(k_blur);
    n.effect.set("blurSize", size);
    return;
  }
  auto effect = item.find("effect");
  if (effect == item.end() || !effect->is_object() || !effect->contains("name")) return;
  const std::string name = text(*effect, "name");
  if (name != k_blur) {
    LOG("template filter refused: " + name);
    return;
  }
  n.set_effect(name);
  // The effect keeps its own values for parameters that are absent, not numeric, or named anything
  // but these two.
  if (auto p = effect->find("params"); p != effect->end() && p->is_object())
    for (auto& [key, value] : p->items())
      if ((key == "blurSize" || key == "sigma") && value.is_number()) n.effect.set(key, value.get<double>());
}

Node::Bounds bounds_of(const Node& n) { return n.content_bounds(); }
}  // namespace

// Cuts the view into consecutive strips, along x for landscape and along y for portrait, with the
// origin at the view's centre. For a portrait view 480 high with blocks of 100, 200 and one
// without "h", the y ranges are -240 to -140, -140 to 60 and 60 to 240.
std::vector<BlockBox> block_boxes(const Json& layout, double w, double h) {
  std::vector<BlockBox> boxes;
  const std::string type = layout.is_object() && layout.contains("type") ? text(layout, "type") : "portrait";
  const bool landscape = type == "landscape";
  // An unknown type gives an empty list. No block number can match it, so the caller falls back to
  // the whole view.
  if (!landscape && type != "portrait") return boxes;
  const double size = landscape ? w : h;
  const char* key = landscape ? "w" : "h";
  double t = -size / 2, total = 0;
  if (layout.is_object() && layout.contains("blocks") && layout["blocks"].is_array()) {
    for (const auto& entry : layout["blocks"]) {
      BlockBox b{-w / 2, -h / 2, w / 2, h / 2};
      // References into b let one loop serve both directions; the other axis keeps the full extent
      // of the view.
      double& lo = landscape ? b.x_min : b.y_min;
      double& hi = landscape ? b.x_max : b.y_max;
      lo = t;
      const double step = entry.is_object() ? num(entry, key, 0) : 0;
      if (step > 0) {
        t += step;
        // A block that runs past the end is cut at the view's edge, and the total then ends the
        // loop.
        hi = std::min(t, size / 2);
        total += step;
      } else {
        // A block without a positive size takes all that is left. Setting total to size makes it
        // the last one, whatever follows in the list.
        hi = size / 2;
        total = size;
      }
      boxes.push_back(b);
      if (total >= size) break;
    }
  }
  // With no usable blocks, block 1 is the whole view.
  if (boxes.empty()) boxes.push_back({-w / 2, -h / 2, w / 2, h / 2});
  return boxes;
}

// Puts a space wherever the number of digits still to come is a multiple of three: 1234567 becomes
// "1 234 567". The test on i stops a leading space for lengths such as 6.
std::string grouped_digits(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// Lays out stars and a user count around x = 0, with y = 0 as the common bottom line. Each part
// needs both its show flag and a numeric value, otherwise it is left out.
RatingStrip::RatingStrip(const Json& style) {
  const double width = num(style, "item_width", 205);
  const double left = -width / 2;
  if (flag(style, "rating_show")) {
    if (auto value = field_number(style, "rating_value")) {
      // Rounding to tenths comes before the split into whole and part, so 3.96 becomes 4 with 0
      // tenths, and tenths stays within 0 to 9.
      const double rating = std::clamp(std::round(*value * 10) / 10, 0.0, 5.0);
      const int whole = int(std::floor(rating));
      const int tenths = int(std::lround((rating - whole) * 10));
      const double scale = num(style, "stars_scale", 0.695);
      // d is the width a star takes in the row, 4 sheet units less than its frame before scaling.
      // With the defaults d is 11.12, the span is 67 and the gap is (67 - 55.6) / 4 = 2.85. A span
      // too narrow for five stars gives a gap of 0.
      const double s = 20 * scale, d = s - 4 * scale;
      const double span = num(style, "stars_max_x", 74) - num(style, "stars_min_x", 7);
      const double room = span - 5 * d;
      const double gap = room > 0 ? room / 4 : 0;
      Json frames = Json::array();
      // Eleven 20 by 20 frames stacked 24 apart; the last ends at 2 + 240 + 20 = 262, the sheet
      // height given below.
      for (int k = 0; k < 11; ++k) frames.push_back({{"x", 2}, {"y", 2 + 24 * k}, {"width", 20}, {"height", 20}});
      auto sheet = engine::display::ImageSheet::make("lib_ads/lib_ads_zerilo/star_rate.png",
                                                     {{"frames", frames}, {"sheetContentWidth", 22}, {"sheetContentHeight", 262}});
      for (int i = 1; i <= 5; ++i) {
        auto star = std::make_shared<engine::display::Sprite>(sheet, Json());
        // Frame 1 is zero tenths and frame 11 is a full star. A rating of 4.3 gives frame 11 to
        // stars 1 to 4 and frame 4 to star 5; at 5.0 no star reaches the partial case.
        star->set_frame(i <= whole ? 11 : i == whole + 1 ? 1 + tenths : 1);
        star->x_scale = star->y_scale = scale;
        star->x = left + num(style, "stars_min_x", 7) + d / 2 + (i - 1) * (d + gap);
        star->y = -d / 2;
        star->name = "star_" + std::to_string(i);
        insert(star);
        stars.push_back(star);
      }
    }
  }
  if (flag(style, "users_show")) {
    if (auto users = field_number(style, "users_value")) {
      auto icon = std::make_shared<engine::display::Image>("lib_ads/lib_ads_zerilo/person_icon.png", 11, 11);
      icon->anchor_x = 0;
      icon->anchor_y = 1;
      icon->x = left + num(style, "text_min_x", 81);
      icon->name = "person_icon";
      insert(icon);
      auto count = std::make_shared<engine::display::BitmapText>(count_font(), grouped_digits((long long)std::llround(*users)),
                                                                 num(style, "font_size", 15));
      count->anchor_x = 0;
      count->anchor_y = 1;
      // Measured from the icon's left edge, so the text follows when text_min_x moves the icon.
      count->x = icon->x + num(style, "text_offset_x", 14);
      count->y = num(style, "text_offset_y", 3);
      const double grey = 191.0 / 255;
      auto c = style.value("font_color", Json::array({grey, grey, grey}));
      auto component = [&](std::size_t i, double fallback) {
        // A missing colour component falls back to the default grey here, not to 1 as in
        // set_colour.
        return c.is_array() && i < c.size() && c[i].is_number() ? float(c[i].get<double>()) : float(fallback);
      };
      count->color = {component(0, grey), component(1, grey), component(2, grey), component(3, 1)};
      count->name = "users_count";
      insert(count);
    }
  }
}

CreativeView::CreativeView(double w, double h) : LibObject({true, w + 2, h + 2}), W(w), H(h) {
  // Ties the key listener and the timer to the view's life, so they go when it is destroyed by
  // some route other than close.
  on_destroy = [this] { start(false); };
}

CreativeView::~CreativeView() {
  // start(false) sets key_listener_ to 0, so a listener already removed there is not removed again
  // here.
  if (key_listener_ && globals().rt) globals().rt->input().remove_listener(key_listener_);
}

void CreativeView::close(bool clicked) {
  if (destroyed()) return;
  // The hook may drop the last outside reference to the view. This one keeps the object alive
  // until destroy() has returned.
  auto keep = std::static_pointer_cast<CreativeView>(shared_from_this());
  if (on_close) {
    // The hook runs from a copy, so it can replace or clear on_close without destroying the
    // function being executed.
    auto hook = on_close;
    hook(clicked);
  }
  destroy();
}

void CreativeView::start(bool on) {
  auto* rt = globals().rt;
  // The old listener and timer go first in both modes, so calling start(true) twice still leaves
  // one of each.
  if (key_listener_ && rt) rt->input().remove_listener(key_listener_);
  key_listener_ = 0;
  cancel_timer("enable_back_button");
  if (!on || !rt) return;
  std::weak_ptr<Node> weak = weak_from_this();
  key_listener_ = rt->input().add_key_listener([weak](const engine::KeyEvent& e) {
    auto self = std::static_pointer_cast<CreativeView>(weak.lock());
    return self && !self->destroyed() && self->key(e);
  });
  // The back key starts to work one second after the start; until then key() holds every key back.
  timers.set("enable_back_button", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
    back_button_enabled = true;
  }), 1, "enable_back_button"));
}

// Returns true for a key the view keeps. In the first second that is every key; later it is the
// back key alone, in all its phases, though only the press down closes the view.
bool CreativeView::key(const engine::KeyEvent& e) {
  if (!back_button_enabled) return true;
  if (!e.is_back()) return false;
  if (e.phase == engine::KeyPhase::down) close(false);
  return true;
}

// A touch has to begin on an object before it can act there: began sets "focused", and later
// phases without that mark do nothing. The id "block" just absorbs touches.
bool CreativeView::touch(Node& object, const engine::TouchEvent& e) {
  const std::string id = text(object.props, "touch_id");
  if (id == "block") return true;
  if (e.phase == engine::TouchPhase::began) {
    object.set_focus(e.id);
    object.props["focused"] = true;
    return true;
  }
  if (e.phase == engine::TouchPhase::moved || !object.props.value("focused", false)) return true;
  // Cleared before the action, so one press acts once, and before close() can destroy the view.
  object.props["focused"] = false;
  object.release_focus(e.id);
  if (id == "close") {
    close(false);
  } else if (id == "action") {
    // Only store pages open, and only once a parent has passed the gate.
    const std::string link = action_url;
    // A refused link leaves the view open and shows no dialog.
    if (!engine::native::web_address_allowed(link, false)) {
      LOG("house-ad link refused");
      return true;
    }
    // The link is captured by value, so the one opened is the one just checked. close(true) is
    // reached only through this callback, which makes it the sole route that reports a click.
    parental_gate::show_dialog({guard([this, link] {
                                  if (auto* n = globals().native) n->launcher.open_url(link);
                                  close(true);
                                }),
                                nullptr, false});
  }
  return true;
}

void CreativeView::animate_action_button(const NodePtr& object) {
  // The object's address names its tween slot, so a second call for the same object cancels the
  // running pulse instead of adding another.
  const std::string slot = "pulse_" + std::to_string(reinterpret_cast<std::uintptr_t>(object.get()));
  if (auto id = transitions.get(slot)) lib_object::tweens().cancel(id);
  transitions.erase(slot);
  if (!object || object->is_group()) return;  // a group has no corners to move
  // The smaller factor is for views up to 320 wide, or up to 480 when wider than high. In a 320 by
  // 480 view a 100 by 40 button moves each corner out by 3 across and 1.2 down or up.
  const double factor = W <= (W > H ? 480 : 320) ? 0.03 : 0.04;
  const auto b = object->content_bounds();
  const double dx = (b.x_max - b.x_min) * factor, dy = (b.y_max - b.y_min) * factor;
  std::weak_ptr<Node> weak_view = weak_from_this();
  std::weak_ptr<Node> weak_object = object;
  // Out for 750 ms, back for 750 ms, until the view goes.
  auto step = std::make_shared<std::function<void(bool)>>();
  *step = [weak_view, weak_object, slot, dx, dy, step_w = std::weak_ptr<std::function<void(bool)>>(step)](bool out) {
    auto view = std::static_pointer_cast<CreativeView>(weak_view.lock());
    auto obj = weak_object.lock();
    auto next = step_w.lock();
    // The chain ends here once the view or the object is gone, because no further tween is
    // started.
    if (!view || view->destroyed() || !obj || !next) return;
    // Scales the corner offsets: 1 is fully out, 0 is back at rest.
    const double k = out ? 1 : 0;
    engine::tween::Params p(750);
    p.on_complete = [next, out] { (*next)(!out); };
    view->transitions.set(slot, lib_object::tweens().to(obj, {{"path.x1", -dx * k}, {"path.y1", -dy * k}, {"path.x2", -dx * k},
                                                               {"path.y2", dy * k}, {"path.x3", dx * k}, {"path.y3", dy * k},
                                                               {"path.x4", dx * k}, {"path.y4", -dy * k}},
                                                         p));
  };
  // The view keeps the step alive; the tweens hold it weakly through their completions.
  pulses_.push_back(step);
  (*step)(true);
}

// Returns null unless both data objects are present with a "layout" object and an "assets" object;
// the unguarded lookups further down depend on that check.
CreativeViewPtr new_creative_view(const Json& params, double w, double h) {
  const Json& assets_data = params.contains("assets_data") ? params["assets_data"] : Json();
  const Json& template_data = params.contains("template_data") ? params["template_data"] : Json();
  if (!template_data.is_object() || !template_data.contains("layout") || !template_data["layout"].is_object() ||
      !assets_data.is_object() || !assets_data.contains("assets") || !assets_data["assets"].is_object())
    return nullptr;
  const Json& layout = template_data["layout"];
  const Json& assets = assets_data["assets"];
  auto view = std::make_shared<CreativeView>(w, h);
  view->name = "zerilo_creative";
  view->action_url = text(assets_data, "url");
  // These three exist before any item is read, so their creation order doesn't depend on the
  // template.
  for (const char* name : {"back", "main", "front"}) view->add_layer(name)->name = name;
  const auto boxes = block_boxes(layout, w, h);

  struct Entry {
    std::string key;
    Json item;
    double z;
  };
  std::vector<Entry> entries;
  const Json& items = layout.contains("items") ? layout["items"] : Json();
  if (items.is_object()) {
    for (auto& [key, item] : items.items())
      if (item.is_object()) entries.push_back({key, item, 0});
  } else if (items.is_array()) {
    // Array items are named from 1, as blocks are.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].is_object()) entries.push_back({std::to_string(i + 1), items[i], 0});
  }
  for (auto& e : entries) {
    if (!e.item.contains("name")) e.item["name"] = e.key;
    e.z = num(e.item, "z", 1);
  }
  // Items are created in this order. The sort is stable, so items with equal z, including those
  // that default to 1, keep the order in which they were collected.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.z < b.z; });

  int k = 0;
  for (const auto& entry : entries) {
    // Counts skipped items and controls too, so a number is a place in the sorted order. A control
    // in table "items" names its target by that number as text and can find only items built
    // before it.
    ++k;
    const Json& item = entry.item;
    const std::string layer_name = item.contains("layer") ? text(item, "layer") : "main";
    auto layer = view->layers.count(layer_name) ? view->layers[layer_name] : view->add_layer(layer_name);
    if (!layer) continue;
    // Every item writes its layer's position, with 0 for a missing value, so the last item in a
    // layer decides it. Groups behave the same way below.
    layer->x = num(item, "layer_x", 0);
    layer->y = num(item, "layer_y", 0);
    engine::display::Group* parent = layer.get();
    const bool grouped = item.contains("group") && !item["group"].is_null();
    if (grouped) {
      const std::string group_name = text(item, "group");
      engine::display::GroupPtr group;
      // Group names are shared across the whole view: a group stays in the layer of the first item
      // that names it.
      if (view->groups.count(group_name)) {
        group = view->groups[group_name];
      } else {
        group = std::make_shared<engine::display::Group>();
        group->name = group_name;
        layer->insert(group);
        view->groups[group_name] = group;
      }
      group->x = num(item, "group_x", 0);
      group->y = num(item, "group_y", 0);
      parent = group.get();
    }

    const std::string type = item.contains("type") ? text(item, "type") : "image";
    NodePtr object;
    bool is_group = false;
    // A control creates nothing; it places and adjusts a layer, group or item that already exists.
    // If none matches, the item is skipped.
    if (type == "control") {
      const std::string table = text(item, "object"), id = text(item, "object_id");
      if (table == "layers" && view->layers.count(id)) object = view->layers[id];
      else if (table == "groups" && view->groups.count(id)) object = view->groups[id];
      else if (table == "items" && view->items.count(id)) object = view->items[id];
      is_group = object && object->is_group();
    } else if (type == "rect") {
      auto rect = std::make_shared<engine::display::Rect>(num(item, "w", w), num(item, "h", h));
      rect->fill = {1, 1, 1, 1};
      if (item.contains("color")) set_colour(*rect, item["color"]);
      parent->insert(rect);
      object = rect;
    } else if (type == "image") {
      const std::string key = text(item, "asset");
      // An image without a text address among the assets is skipped. Only the last segment of the
      // address is used, as the file name inside xpcache.
      if (!key.empty() && assets.contains(key) && assets[key].is_string()) {
        const std::string file = last_segment(assets[key].get<std::string>());
        auto image = std::make_shared<engine::display::DownloadedImage>((globals().documents_dir / "xpcache" / file).string(), num(item, "w", w),
                                                              num(item, "h", h));
        parent->insert(image);
        object = image;
      }
    } else if (type == "rating") {
      Json style = item;
      // These four values come from the asset data and replace any in the template item. A missing
      // one becomes null, which flag() reads as unset.
      for (const char* key : {"rating_value", "users_value", "rating_show", "users_show"})
        style[key] = assets_data.contains(key) ? assets_data[key] : Json();
      auto strip = std::make_shared<RatingStrip>(style);
      parent->insert(strip);
      object = strip;
      is_group = true;
    }
    if (!object) continue;
    object->name = text(item, "name");

    // Placement, measured while the view still stands at the origin.
    const bool relative = text(item, "position") == "relative" && !(grouped && type != "control");
    if (relative) {
      BlockBox box{-w / 2, -h / 2, w / 2, h / 2};
      // Block numbers start at 1. Zero, a number beyond the list or no number at all leaves the
      // whole view as the box.
      if (auto n = field_number(item, "block"); n && *n >= 1 && std::size_t(*n) <= boxes.size()) box = boxes[std::size_t(*n) - 1];
      const bool by_alignment = is_group || flag(item, "block_align");
      const bool space = text(item, "align_mode") == "space";
      auto place = [&](bool horizontal) {
        const double lo = horizontal ? box.x_min : box.y_min, hi = horizontal ? box.x_max : box.y_max;
        double& pos = horizontal ? object->x : object->y;
        double& anchor = horizontal ? object->anchor_x : object->anchor_y;
        if (by_alignment) {
          const double a = num(item, horizontal ? "align_x" : "align_y", 0.5);
          // The position is zeroed before measuring, so the result doesn't depend on where the
          // object stood.
          pos = 0;
          const auto b = bounds_of(*object);
          double ox = 0, oy = 0;
          object->local_to_content(0, 0, ox, oy);
          const double content = horizontal ? b.x_max - b.x_min : b.y_max - b.y_min;
          const double centre = horizontal ? (b.x_min + b.x_max) / 2 : (b.y_min + b.y_max) / 2;
          // Distance from the content's centre to the object's origin. Content from -100 to 60
          // around an origin at 0 has its centre at -20, so c is 20 and adding it puts the centre
          // on the target.
          const double c = (horizontal ? ox : oy) - centre;
          const double room = hi - lo;
          // In a box from -160 to 160 with a = 0.25, plain mode centres the content at -80. Space
          // mode shares out only the free room: content 100 wide is centred at -160 + 50 + 220 *
          // 0.25 = -55. Content larger than the box starts at its low edge.
          pos = space ? lo + content / 2 + std::max(0.0, room - content) * a + c : lo + room * a + c;
        } else if (flag(item, horizontal ? "left" : "top")) {
          // The low edge wins when both edges are flagged. Anchor 0 here and 1 at the high edge
          // keep the object inside the box by default.
          anchor = num(item, horizontal ? "anchor_x" : "anchor_y", 0);
          pos = lo;
        } else if (flag(item, horizontal ? "right" : "bottom")) {
          anchor = num(item, horizontal ? "anchor_x" : "anchor_y", 1);
          pos = hi;
        } else {
          anchor = num(item, horizontal ? "anchor_x" : "anchor_y", 0.5);
          pos = 0;
        }
      };
      place(true);
      place(false);
    } else {
      // Plain coordinates, also used for a new item inside a group even when it asks for relative
      // placement.
      object->anchor_x = num(item, "anchor_x", 0.5);
      object->anchor_y = num(item, "anchor_y", 0.5);
      object->x = num(item, "x", 0);
      object->y = num(item, "y", 0);
    }
    object->x += num(item, "offset_x", 0);
    object->y += num(item, "offset_y", 0);
    // Runs after the offsets and shifts the object back inside the view: with w = 320, a right
    // edge at 170 moves it 10 to the left. If both sides stick out, the low edge is the one
    // aligned.
    if (flag(item, "fix_coords")) {
      auto b = bounds_of(*object);
      if (b.x_min < -w / 2) object->x += -w / 2 - b.x_min;
      else if (b.x_max > w / 2) object->x -= b.x_max - w / 2;
      if (b.y_min < -h / 2) object->y += -h / 2 - b.y_min;
      else if (b.y_max > h / 2) object->y -= b.y_max - h / 2;
    }

    if (item.contains("touch_id") && !item["touch_id"].is_null()) {
      object->props["touch_id"] = text(item, "touch_id");
      // A control can give an existing object a new touch_id. The mark keeps a second listener
      // from being added, and touch() reads the id anew for each event.
      if (!object->props.value("view_listens", false)) {
        object->props["view_listens"] = true;
        // Weak because the view owns the object and the object owns the listener; a strong pointer
        // would keep the view alive through itself.
        std::weak_ptr<CreativeView> weak_view = view;
        Node* target = object.get();  // the object owns its listener
        object->add_touch_listener([weak_view, target](const engine::TouchEvent& e) {
          auto v = weak_view.lock();
          if (v && !v->destroyed()) v->touch(*target, e);
          return true;  // every touch on these objects is swallowed
        });
      }
    }
    if (type == "rect" || type == "image") apply_filters(*object, item);
    // Applied after placement, so an x or y given here replaces the computed one.
    if (item.contains("custom_params")) apply_custom_params(*object, item["custom_params"]);
    if (type != "control") {
      view->items[std::to_string(k)] = object;
      object->props["idx"] = k;
    }
    const std::string asset = text(item, "asset");
    // "animate" is read from the item whose key equals this item's asset name, not from this item,
    // so a template that lists its items as an array gets no pulse.
    if (!asset.empty() && items.is_object() && items.contains(asset) && items[asset].is_object() &&
        engine::native::json_number(items[asset].value("animate", Json())) == 1.0)
      view->animate_action_button(object);
  }
  // Input is taken only once all items are in place.
  view->start(true);
  return view;
}

}  // namespace game::lib_ads_zerilo
