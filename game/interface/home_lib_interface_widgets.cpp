// The text bar, the nine-part box and the switch, and what every control shares: the
// tables, texts in the language's font and tap events.
#include "game/interface/home_lib_interface_widgets.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/sound/sounds.hpp"
#include "engine/display/stage.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

// Gives the fallback for a non-object, a missing key and a value of another type; the string "12"
// is not converted.
double num(const Json& j, const char* key, double fallback = 0) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// An image record {image, width, height}; nothing when a field is missing.
NodePtr image_of(const Json& rec, engine::display::Group* parent) {
  // A width or height of zero or less is refused like a missing one. Callers must expect null and
  // do without that piece.
  if (!rec.is_object() || !rec.contains("image") || !rec["image"].is_string() || num(rec, "width") <= 0 ||
      num(rec, "height") <= 0)
    return nullptr;
  return new_image({{"image", rec["image"]}, {"width", rec["width"]}, {"height", rec["height"]}}, parent);
}

Json record(const std::string& image, double width, double height) {
  return {{"image", image}, {"width", width}, {"height", height}};
}

// A skin row of the definitions as image records under the control's keys, the form a skin
// given directly (`images`) takes.
Json skin_records(const char* table, const std::string& key) {
  // An unknown key or table gives a null Json, which skin_of tells apart from a found row and
  // logs.
  const Defs& d = defs();
  const std::string t = table;
  if (t == "bar_skins") {
    auto it = d.bar_skins.find(key);
    if (it == d.bar_skins.end()) return Json();
    const BarSkin& k = it->second;
    return {{"end", record(k.end, k.width, k.height)}, {"middle", record(k.middle, k.width, k.height)}};
  }
  if (t == "box_skins") {
    auto it = d.box_skins.find(key);
    if (it == d.box_skins.end()) return Json();
    const BoxSkin& k = it->second;
    // Six images are enough for nine parts, because UiBgBox mirrors the left ones for the right
    // side. The top and bottom edges take the corner's size, the centre that of the side.
    return {{"top_l", record(k.corner_top, k.corner_width, k.corner_height)},
            {"bottom_l", record(k.corner_bottom, k.corner_width, k.corner_height)},
            {"top", record(k.edge_top, k.corner_width, k.corner_height)},
            {"bottom", record(k.edge_bottom, k.corner_width, k.corner_height)},
            {"left", record(k.side, k.side_width, k.side_height)},
            {"center", record(k.center, k.side_width, k.side_height)}};
  }
  if (t == "switch_skins") {
    auto it = d.switch_skins.find(key);
    if (it == d.switch_skins.end()) return Json();
    const SwitchSkin& k = it->second;
    return {{"image_on", record(k.on, k.width, k.height)}, {"image_off", record(k.off, k.width, k.height)}};
  }
  return Json();
}

// Images given directly win over def_id. The result is an object in every case, empty when nothing
// is found, because the constructors call value() on it and that throws on null.
Json skin_of(const Json& params, const char* table) {
  if (params.contains("images") && params["images"].is_object()) return params["images"];
  if (!params.contains("def_id")) return Json::object();
  const Json& id = params["def_id"];
  // Definition keys are strings, so a numeric id is turned into one: 7 looks up "7".
  const std::string key = id.is_string() ? id.get<std::string>() : id.is_number() ? std::to_string(id.get<int>()) : "";
  Json skin = skin_records(table, key);
  if (skin.is_object()) return skin;
  LOG("no skin " + key + " in " + table);
  return Json::object();
}

// A text preset of the table as the record a text bar takes.
Json text_preset(const std::string& key) {
  // Null for an unknown key lets set_text keep what it was given instead of replacing it with an
  // empty record.
  auto it = defs().text_presets.find(key);
  if (it == defs().text_presets.end()) return Json();
  return {{"text_id", it->second.text_id}, {"offset_x", it->second.offset_x}};
}
Json icon_preset(const std::string& key) {
  auto it = defs().text_box_icons.find(key);
  if (it == defs().text_box_icons.end()) return Json();
  const IconDef& i = it->second;
  // The definition's offset is handed on as offset_x, the key that set_icon reads.
  return {{"image", i.image}, {"width", i.width}, {"height", i.height}, {"spacing", i.spacing}, {"offset_x", i.offset}};
}
}  // namespace

// An entry may be a plain string or an object with a "text" field. A missing key is reported and
// shows as empty text rather than stopping the control.
std::string lang_text(const std::string& key) {
  const Json& lang = game::globals().curr_lang;
  if (!lang.is_object() || !lang.contains(key)) {
    game::languages::report_missing(key);
    return "";
  }
  const Json& e = lang[key];
  if (e.is_string()) return e.get<std::string>();
  return utils::text_field(e, "text");
}

TextPtr new_text(const std::string& text, double size, engine::display::Group* parent) {
  // The font is read from the current language when the text is made; a later change of language
  // does not reach a text that already exists.
  auto t = std::make_shared<engine::display::Text>(text, utils::text_field(game::globals().curr_lang, "font_name"), size);
  if (parent) parent->insert(t);
  return t;
}

Json touch_json(const engine::TouchEvent& e) {
  // The phase's number is the index here, so these names must stand in the order of
  // engine::TouchPhase. A number outside the table reads as "ended".
  static const char* phases[] = {"began", "moved", "ended", "cancelled"};
  const int p = static_cast<int>(e.phase);
  return {{"x", e.x}, {"y", e.y}, {"phase", p >= 0 && p < 4 ? phases[p] : "ended"}, {"id", e.id}};
}

// Makes the layer that the controls later fetch with layers.at("box"). That call throws if the
// layer is missing, so constructors make it before they set texts, icons or anchors.
lib_object::GroupPtr named_layer(lib_object::LibObject& object, const std::string& layer) {
  auto g = object.add_layer(layer);
  g->name = layer;
  return g;
}

namespace {
// The game's clock, as touches carry it (suspended time left out).
double clock_ms() {
  auto* rt = game::globals().rt;
  return rt ? rt->time_ms() : 0;
}
}  // namespace

// ---- the spending guard ----

namespace {
// The mark is the spender's number, stored by mark_spending and used as an index, so kSpenderNames
// must keep the order of Spender. A number past its end counts as no mark.
const std::string_view* marked_kind(const Node& n) {
  auto it = n.props.find("spends");
  if (it == n.props.end() || !it->is_number_integer()) return nullptr;
  const auto i = it->get<std::size_t>();
  return i < kSpenderNames.size() ? &kSpenderNames[i] : nullptr;
}

// Walks up the parents and stops before top, whose own visibility is not tested. With a null top
// the walk goes on to the root.
bool shown_within(const Node& n, const Node* top) {
  for (const Node* p = &n; p && p != top; p = p->parent())
    if (!p->is_visible) return false;
  return true;
}

// The spending controls shown in a subtree, the subtree's root included.
void spending_in(Node& n, const Node& top, std::vector<NodePtr>& out) {
  // A hidden node ends the search with all it holds. A marked one is listed and its children are
  // not searched, so a mark inside another mark is not reported separately.
  if (!n.is_visible) return;
  if (marked_kind(n)) {
    out.push_back(n.shared_from_this());
    return;
  }
  if (auto* g = dynamic_cast<engine::display::Group*>(&n))
    for (const auto& c : g->children()) spending_in(*c, top, out);
}

// Whether the control spends: it is marked, or stands in a marked part, or holds a shown
// marked part (a shop's tile around its price, a price row in its buy state).
bool spends(const Node& control) {
  for (const Node* n = &control; n; n = n->parent())
    if (marked_kind(*n)) return true;
  std::vector<NodePtr> inside;
  // The cast is needed only because the list holds non-const pointers; the search changes nothing
  // in the nodes.
  spending_in(const_cast<Node&>(control), control, inside);
  return !inside.empty();
}

const engine::display::Stage* stage_for(const Node& n) {
  if (const auto* s = engine::display::stage_of(n)) return s;
  // A control that is not on a stage yet is judged by the game's own stage, so the rest after the
  // last touch applies to it too.
  return dynamic_cast<const engine::display::Stage*>(game::globals().stage.get());
}

// The controls that may spend, so that each frame draws them faded exactly while they wait:
// one set per runtime, looked at late in every frame, after the touches, timers and tweens
// that show, move or fade them and before the frame is drawn.
class SpendWatch {
 public:
  explicit SpendWatch(engine::Runtime& rt) : rt_(rt) {
    hook_ = rt.on_stage(engine::Stage::late_enter_frame, [this](const engine::FrameInfo&) { look(); });
  }
  // The hook's lambda holds this, so it must be taken off before the watch goes away.
  ~SpendWatch() { rt_.remove_stage(hook_); }
  void watch(Node& control) {
    // The property keeps a control from entering the list twice, however often its subtree is
    // marked or held. It is set only after the expired check, so a control still under
    // construction can be added later.
    if (control.props.contains("spend_watched")) return;
    auto w = control.weak_from_this();
    if (w.expired()) return;  // still being made: its maker's factory marks it again
    control.props["spend_watched"] = true;
    controls_.push_back(std::move(w));
  }
  std::vector<NodePtr> shown() {
    std::vector<NodePtr> out;
    // The list also keeps controls whose mark was taken off, so the mark is tested again here
    // along with stage and visibility.
    for (const auto& w : controls_)
      if (auto c = w.lock(); c && marked_kind(*c) && engine::display::stage_of(*c) && shown_within(*c, nullptr))
        out.push_back(c);
    return out;
  }
  void look() {
    const double now = clock_ms();
    // The list holds weak pointers and keeps no control alive; entries of destroyed ones are
    // dropped each frame.
    std::erase_if(controls_, [](const std::weak_ptr<Node>& w) { return w.expired(); });
    for (const auto& w : controls_) {
      auto c = w.lock();
      if (!c || !engine::display::stage_of(*c)) continue;  // not drawn: looked at once it is
      // Losing the mark or being hidden ends the waiting as well, so such a control gets its own
      // alpha back on the next look.
      const bool waiting = marked_kind(*c) && shown_within(*c, nullptr) && now < spend_ready_ms(*c);
      waiting ? fade(*c) : unfade(*c);
    }
  }

  // Faded: drawn at kSpendGuardAlpha of its own alpha. An alpha that its owner sets meanwhile
  // (a fade-in) is its own alpha from then on.
  static void fade(Node& c) {
    auto own = c.props.find("spend_alpha");
    // If kSpendGuardAlpha were 0.5, an alpha of 0.8 would be stored and drawn as 0.4. On the next
    // frame alpha still equals spend_shown, so 0.8 is kept and the result is 0.4 again, not 0.2.
    // If a tween sets 1.0 in between, the values differ and 1.0 becomes the stored alpha, drawn as
    // 0.5.
    if (own == c.props.end() || c.alpha != c.props.value("spend_shown", -1.0)) c.props["spend_alpha"] = c.alpha;
    c.alpha = c.props["spend_alpha"].get<double>() * kSpendGuardAlpha;
    // Read back from alpha after the assignment, so the exact comparison holds even if the field
    // rounds the product.
    c.props["spend_shown"] = c.alpha;
  }
  static void unfade(Node& c) {
    auto it = c.props.find("spend_alpha");
    if (it == c.props.end()) return;
    // The stored alpha returns only if nobody has changed the faded one since; otherwise the
    // owner's newer value stands. Both properties are then erased so that the next fade starts
    // from the alpha of that moment.
    if (c.alpha == c.props.value("spend_shown", -1.0) && it->is_number()) c.alpha = it->get<double>();
    c.props.erase("spend_alpha");
    c.props.erase("spend_shown");
  }

 private:
  engine::Runtime& rt_;
  std::uint64_t hook_ = 0;
  std::vector<std::weak_ptr<Node>> controls_;
};

SpendWatch* spend_watch() {
  auto* rt = game::globals().rt;
  // Null without a runtime, which both callers test for.
  return rt ? &rt->single<SpendWatch>() : nullptr;
}

// Watches the spending controls of the subtree that are not watched yet (marked while made)
// and draws at once those that wait as they are to be drawn.
void watch_spending(Node& n) {
  std::vector<NodePtr> found;
  spending_in(n, n, found);
  for (const auto& c : found) {
    if (auto* w = spend_watch()) w->watch(*c);
    // The per-frame look may come only after a draw, so a waiting control is faded here as well;
    // fade() can be repeated without darkening it further.
    if (clock_ms() < spend_ready_ms(*c)) SpendWatch::fade(*c);
  }
}

// The box of a spending control: the nearest part around it that hold_taps held.
const Node* spend_box(const Node& control) {
  // The search starts at the control itself and stops at the innermost held part, so the hold of a
  // box further out is not used for spending.
  for (const Node* n = &control; n; n = n->parent())
    if (n->props.contains("spend_held_until")) return n;
  return nullptr;
}
}  // namespace

void mark_spending(Node& control, Spender kind, bool on) {
  if (!on) {
    // Only the mark goes. The control stays on the watch list, and the next look takes its fade
    // away.
    control.props.erase("spends");
    return;
  }
  // The mark has to be set before watch_spending, which finds controls by it.
  control.props["spends"] = std::size_t(kind);
  watch_spending(control);
}

const std::string_view* spending_kind(const Node& control) { return marked_kind(control); }

// The time from which the control may spend: the later of the rest after the last touch and the
// hold of its box. If kSpendRestMs were 300, a last touch at 1000 and a box held until 1500 give
// 1500; a touch at 1400 moves it to 1700. Controls that do not spend get minus infinity, so a test
// of now against it never holds them.
double spend_ready_ms(const Node& control) {
  if (!spends(control)) return -std::numeric_limits<double>::infinity();
  double ready = -std::numeric_limits<double>::infinity();
  // While a touch is dispatched the stage's latest is the one before it.
  if (const auto* stage = stage_for(control)) ready = stage->last_touch_ms() + kSpendRestMs;
  if (const Node* box = spend_box(control)) ready = std::max(ready, box->props.value("spend_held_until", ready));
  return ready;
}

std::vector<NodePtr> shown_spending_controls() {
  auto* w = spend_watch();
  return w ? w->shown() : std::vector<NodePtr>{};
}

// Sets two deadlines on a part that has just been shown. Ordinary controls in it wait ms, spending
// ones at least kSpendGuardMs; with ms 0 the first answer at once and the second still wait.
void hold_taps(Node& shown, double ms) {
  const double now = clock_ms();
  shown.props["taps_held_until"] = now + ms;
  shown.props["spend_held_until"] = now + std::max(ms, kSpendGuardMs);
  // Comes after the deadlines because it fades by spend_ready_ms, which reads them.
  watch_spending(shown);
}

// Here every part around the control counts, not just the nearest: one unexpired hold anywhere
// above it is enough. The spending wait is added last.
bool taps_held(const Node& control) {
  const double now = clock_ms();
  for (const Node* n = &control; n; n = n->parent()) {
    auto it = n->props.find("taps_held_until");
    if (it != n->props.end() && it->is_number() && now < it->get<double>()) return true;
  }
  return now < spend_ready_ms(control);
}

// The decision is made when the touch begins and is only repeated for its later phases. A touch
// that began during the wait therefore cannot spend by being released after it.
bool spend_allowed(Node& control, const engine::TouchEvent& e) {
  if (e.phase == engine::TouchPhase::began) {
    const bool rested = !taps_held(control);
    control.props["spend_touch"] = {{"id", e.id}, {"rested", rested}};
    return rested;
  }
  auto it = control.props.find("spend_touch");
  // Without a recorded beginning, or with another finger's id, the answer is no.
  const bool rested = it != control.props.end() && it->value("id", -1) == e.id && it->value("rested", false);
  // The record lasts for one touch; rested was read before this, so the final phase still gets its
  // answer.
  if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) control.props.erase("spend_touch");
  return rested;
}

// Follows one touch from beginning to end. The caller keeps focused between calls and shows the
// pressed look through the callback. Press::held means there is nothing to act on yet; the verdict
// comes once, when the touch ends.
Press track_press(Node& control, const engine::TouchEvent& e, bool& focused, const std::function<void(bool)>& look) {
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    // A refused touch leaves focused as it was, and while that is false its moves and its end are
    // ignored too.
    if (taps_held(control)) return Press::held;
    control.set_focus(e.id);
    focused = true;
    look(true);
    return Press::held;
  }
  if (!focused) return Press::held;
  const bool inside = is_within_bounds(control.shared_from_this(), touch_json(e));
  if (e.phase == TouchPhase::moved) {
    // Sliding off the control drops the pressed look and sliding back restores it; the focus stays
    // until the end.
    look(inside);
    return Press::held;
  }
  // Focus and look are reset before the phase is judged, so a cancelled touch releases the control
  // as well.
  focused = false;
  control.release_focus(e.id);
  look(false);
  // A touch taken away (the window lost its focus) presses nothing, and never spends.
  if (e.phase == TouchPhase::cancelled) return Press::outside;
  return inside ? Press::inside : Press::outside;
}

// ---- text bar ----

UiTextBox::UiTextBox(const Json& p) {
  // Must be stored first: the null records passed to set_text and set_icon below make them fall
  // back to params. Both skip the layout, so it runs once, when all pieces exist.
  params = p;
  name = "ui_text_box";
  auto box = named_layer(*this, "box");
  Json skin = skin_of(p, "bar_skins");
  const Json end = skin.value("end", Json::object());
  end_width_ = num(end, "width");
  end_height_ = num(end, "height");
  auto piece = [&](const char* key) -> NodePtr { return image_of(skin.value(key, Json()), box.get()); };
  // One end image serves both sides: it is loaded twice and the right copy is mirrored.
  left = piece("end");
  middle = piece("middle");
  right = piece("end");
  if (right) right->x_scale = -1;
  if (left && utils::is_true(p, "hide_left")) left->is_visible = false;
  set_text(nullptr, true);
  set_icon(nullptr, true);
  reposition();
}

// Takes a record, the key of a preset, or null for the text named in params. A string that is no
// known preset leaves the text as it is.
void UiTextBox::set_text(const Json& given, bool skip_relayout) {
  Json rec = given;
  if (rec.is_string()) {
    Json preset = text_preset(rec.get<std::string>());
    if (!preset.is_null()) rec = preset;
  }
  if (rec.is_null()) {
    if (params.contains("text")) rec = params["text"];
    else if (params.contains("text_id") && params["text_id"].is_string()) rec = text_preset(params["text_id"].get<std::string>());
  }
  if (rec.is_object()) {
    // The text object is made by the first record and reused later, so font, size and default
    // colour are settled once. A bar without text has none, and reposition allows for that.
    if (!text) {
      const double size = num(params, "font_size", 10.5);
      std::string font = utils::text_field(params, "font_name");
      if (font.empty()) font = utils::text_field(game::globals().curr_lang, "font_name");
      text = std::make_shared<engine::display::Text>("", font, size);
      text->name = "text";
      text->anchor_x = 0;
      text->y = -1;
      layers.at("box")->insert(text);
      // Colours come as 0 to 255 and are divided by 255: the default 54, 143, 153 becomes about
      // 0.21, 0.56, 0.6.
      const Json c = params.value("font_color", Json::array({54, 143, 153}));
      if (c.is_array() && c.size() >= 3)
        text->color = {float(c[0].get<double>() / 255), float(c[1].get<double>() / 255), float(c[2].get<double>() / 255), 1};
    }
    // A record's colour stays in force for later records that bring none.
    if (rec.contains("font_color") && rec["font_color"].is_array() && rec["font_color"].size() >= 3) {
      const Json& c = rec["font_color"];
      text->color = {float(c[0].get<double>() / 255), float(c[1].get<double>() / 255), float(c[2].get<double>() / 255), 1};
    }
    std::string s;
    // A literal text wins over text_id, and a value of another type is written out as JSON, so 25
    // shows as "25". A record with neither empties the text.
    if (rec.contains("text")) s = rec["text"].is_string() ? rec["text"].get<std::string>() : rec["text"].dump();
    else if (rec.contains("text_id") && rec["text_id"].is_string()) s = lang_text(rec["text_id"]);
    text->text = s;
    text_offset_x = num(rec, "offset_x", 0);
  }
  if (!skip_relayout) reposition();
}

void UiTextBox::set_icon(const Json& given, bool skip_relayout) {
  Json rec = given;
  if (rec.is_string()) {
    Json preset = icon_preset(rec.get<std::string>());
    if (!preset.is_null()) rec = preset;
  }
  if (rec.is_null()) {
    if (params.contains("icon")) rec = params["icon"];
    else if (params.contains("icon_id") && params["icon_id"].is_string()) rec = icon_preset(params["icon_id"].get<std::string>());
  }
  if (rec.is_object()) {
    // The old icon is removed before the new one is made, so a record without a usable image
    // leaves the bar with no icon.
    if (icon) icon->remove_self();
    icon = image_of(rec, layers.at("box").get());
    if (icon) icon->name = "icon";
    icon_offset_x = num(rec, "offset_x", 0);
    // From the first icon record on, the spacing is set, to 0 if the record names none; the
    // default of 10 in reposition then no longer applies.
    icon_spacing = num(rec, "spacing", 0);
  }
  if (!skip_relayout) reposition();
}

// Leaves out the left end when it is hidden: an inner width of 60 with ends of 10 gives 80, or 70
// without the left one. The layout itself keeps that room free.
double UiTextBox::total_width() const {
  double w = inner_width + end_width_;
  if (!left || left->is_visible) w += end_width_;
  return w;
}

void UiTextBox::reposition() {
  if (params.contains("width") && params["width"].is_number()) {
    // The given width is that of the whole bar: 100 with ends of 12 leaves 76 for the middle.
    inner_width = params["width"].get<double>() - 2 * end_width_;
  } else {
    const double tw = text ? text->width() : 0;
    const double iw = icon ? icon->width() / 2 : 0;
    // Only half the icon counts because it is placed on the inner part's right edge. A text of 40
    // with offset 5 and an icon of 20 with spacing 4 need 40 + 10 + 5 + 4 = 59; the same text
    // alone, without offset, needs 50.
    inner_width = tw + iw + text_offset_x + (icon_spacing ? *icon_spacing : 10);
  }
  // A width smaller than the two ends would otherwise give the middle a negative size.
  inner_width = std::max(0.0, inner_width);
  if (middle) {
    middle->set_width(inner_width);
    middle->x = 0;
  }
  // The ends are placed by their centres: an inner width of 60 and ends of 10 put them at -35 and
  // 35, touching the middle.
  const double edge = (inner_width + end_width_) / 2;
  if (left) left->x = -edge;
  if (right) right->x = edge;
  // The text was given anchor_x 0, so this is the position of its left edge.
  if (text) text->x = -inner_width / 2 + text_offset_x;
  if (icon) icon->x = inner_width / 2 + icon_offset_x;
  // The box's shift depends on inner_width, so it is worked out again after each layout from the
  // remembered anchor.
  set_anchor();
}

// An argument left out keeps its last value. The pieces lie around the box's centre, so the box is
// shifted instead: for a bar 80 wide, anchor 0 moves it by +40 and puts the left edge at the
// object's origin, while 0.5 leaves it centred.
void UiTextBox::set_anchor(std::optional<double> ax, std::optional<double> ay) {
  if (ax) anchor_x_ = *ax;
  if (ay) anchor_y_ = *ay;
  auto& box = layers.at("box");
  box->x = -(inner_width + 2 * end_width_) * (anchor_x_ - 0.5);
  box->y = -end_height_ * (anchor_y_ - 0.5);
}

std::shared_ptr<UiTextBox> new_ui_text_box(const Json& params) { return std::make_shared<UiTextBox>(params); }

// ---- nine-part box ----

UiBgBox::UiBgBox(const Json& p) {
  params = p;
  name = "ui_bg_box";
  auto box = named_layer(*this, "box");
  // The screen is read even when params give both sizes, so a runtime must exist before a box is
  // made.
  auto& screen = game::globals().rt->screen();
  box_width = num(p, "width", screen.actual_content_width());
  box_height = num(p, "height", screen.actual_content_height());
  Json skin = skin_of(p, "box_skins");
  struct Piece {
    const char *key, *from;
    bool mirror;
  };
  // Each entry names the part and the image it comes from; the three right-hand parts reuse the
  // left images with x_scale -1.
  for (const Piece& pc : {Piece{"center", "center", false}, Piece{"top", "top", false}, Piece{"bottom", "bottom", false},
                          Piece{"left", "left", false}, Piece{"right", "left", true}, Piece{"top_l", "top_l", false},
                          Piece{"top_r", "top_l", true}, Piece{"bottom_l", "bottom_l", false},
                          Piece{"bottom_r", "bottom_l", true}}) {
    NodePtr img = image_of(skin.value(pc.from, Json()), box.get());
    // A part without an image is left out of the map; reposition then counts its size as 0 and
    // skips it.
    if (!img) continue;
    img->name = pc.key;
    if (pc.mirror) img->x_scale = -1;
    parts[pc.key] = img;
  }
  reposition();
}

// Lays the parts out around the centre from box_width and box_height. For a box of 200 by 100 with
// corners of 20 by 20, the inner area is 160 by 60 and the corners sit at 90 and 40 from the
// centre, so their outer edges reach 100 and 50.
void UiBgBox::reposition() {
  auto size = [&](const char* key, bool w) {
    auto it = parts.find(key);
    if (it == parts.end()) return 0.0;
    return w ? it->second->width() : it->second->height();
  };
  const double cw = size("top_l", true), ch = size("top_l", false);
  const double inner_w = std::max(0.0, box_width - cw - size("top_r", true));
  const double inner_h = std::max(0.0, box_height - ch - size("bottom_l", false));
  const double cx = (inner_w + cw) / 2, cy = (inner_h + ch) / 2;
  // A size that is not given stays as it is: corners keep theirs, edges stretch along one axis and
  // the centre along both.
  auto put = [&](const char* key, double px, double py, std::optional<double> w, std::optional<double> h) {
    auto it = parts.find(key);
    if (it == parts.end()) return;
    it->second->x = px;
    it->second->y = py;
    if (w) it->second->set_width(*w);
    if (h) it->second->set_height(*h);
  };
  put("top_l", -cx, -cy, {}, {});
  put("top_r", cx, -cy, {}, {});
  put("bottom_l", -cx, cy, {}, {});
  put("bottom_r", cx, cy, {}, {});
  put("top", 0, -cy, inner_w, {});
  put("bottom", 0, cy, inner_w, {});
  put("left", -cx, 0, {}, inner_h);
  put("right", cx, 0, {}, inner_h);
  put("center", 0, 0, inner_w, inner_h);
}

// The anchor is not remembered, unlike the text bar's. After a change of size and a reposition()
// it has to be set again for the shift to match.
void UiBgBox::set_anchor(double ax, double ay) {
  auto& box = layers.at("box");
  box->x = -box_width * (ax - 0.5);
  box->y = -box_height * (ay - 0.5);
}

std::shared_ptr<UiBgBox> new_ui_bg_box(const Json& params) { return std::make_shared<UiBgBox>(params); }

// ---- switch ----

UiSwitch::UiSwitch(const Json& p, TapCallback callback) : callback_(std::move(callback)) {
  params = p;
  name = "ui_switch";
  auto box = named_layer(*this, "box");
  Json skin = skin_of(p, "switch_skins");
  image_on = image_of(skin.value("image_on", Json()), box.get());
  image_off = image_of(skin.value("image_off", Json()), box.get());
  if (image_on) image_on->name = "switch_on";
  if (image_off) image_off->name = "switch_off";
  // On unless params hold an explicit false. Without it a tap can switch the control on but not
  // off again, as in a group where one choice stays selected.
  toggle_ = !(p.contains("toggle") && p["toggle"].is_boolean() && !p["toggle"].get<bool>());
  set_selected(false);
  std::weak_ptr<Node> self;
  add_touch_listener([this](const engine::TouchEvent& e) { return touch(e); });
}

// Changes the state and the pictures only. The callback is not called, so code can set the switch
// without causing a tap.
void UiSwitch::set_selected(bool on) {
  is_selected = on;
  if (image_on) image_on->is_visible = on;
  if (image_off) image_off->is_visible = !on;
}

void UiSwitch::set_anchor(double ax, double ay) {
  auto& box = layers.at("box");
  box->x = -width() * (ax - 0.5);
  box->y = -height() * (ay - 0.5);
}

// A snapshot of the state at the time of the call; no_bounce is read from the node's props, not
// from params.
Json UiSwitch::target() const {
  return {{"name", name}, {"is_selected", is_selected}, {"no_bounce", utils::is_true(props, "no_bounce")}};
}

bool UiSwitch::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    focused_ = set_focus(e.id) || true;
    return true;
  }
  // Moves do not change the switch, and a touch that did not begin on it is ignored. Every path
  // returns true, so the listener always reports the touch as handled.
  if (e.phase == TouchPhase::moved || !focused_) return true;
  focused_ = false;
  release_focus(e.id);
  if (!is_within_bounds(shared_from_this(), touch_json(e))) return true;
  if (is_selected && !toggle_) return true;
  // The state changes before the callback runs, so target() already carries the new value. The
  // sound is played only when switching on.
  set_selected(!is_selected);
  if (is_selected) sounds::play_sound("button_sound");
  if (callback_) callback_({e, shared_from_this(), target()});
  return true;
}

std::shared_ptr<UiSwitch> new_ui_switch(const Json& params, TapCallback callback) {
  return std::make_shared<UiSwitch>(params, std::move(callback));
}

}  // namespace game::home_lib_interface
