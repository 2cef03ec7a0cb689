/*
 * Gives the HUD's popups a common body and the texts, styles and small parts that fill it. Styles
 * and definitions come from one data table, read at first use, and words from the current
 * language's table. DialogBody builds a dimmed back layer and a centred box, and parts are added
 * to the box before start fits the texts and opens it to taps. From then on a tap goes through
 * touch to act, which declines and closes the dialog or hands the action to its owner. The
 * is_touch flag, shared by these steps, shuts taps out while the dialog is busy.
 */
#include "game/interface/home_lib_interface_dialogs.hpp"

#include <clocale>
#include <cmath>
#include <functional>
#include <iterator>

#include <utf8.h>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/text.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

const char* const UI_MG = "images/minigames/ui_minigames/";

// Kept as a module of the globals, so the table and the style made from it live as long as they
// do.
struct DialogTables {
  bool loaded = false;
  Json table = Json::object();
  DialogStyle style;
};

// Anything but an array of three or more components gives the fallback colour.
engine::display::Color colour_of(const Json& c, engine::display::Color fallback) {
  if (!c.is_array() || c.size() < 3) return fallback;
  auto k = utils::rgb2kel(c);
  return {float(k[0]), float(k[1]), float(k[2]), float(k[3])};
}

DialogTables& tables() {
  DialogTables& d = game::globals().module<DialogTables>();
  if (d.loaded) return d;
  // Set before the read, so a file that cannot be read is not tried again at each call; the
  // fallback colours and default sizes then serve.
  d.loaded = true;
  d.table = read_data_table("data/home_lib_interface_dialogs.json", "HOME_LIB_INTERFACE");
  const Json& s = d.table.value("style", Json::object());
  const Json& colours = s.value("colors", Json::object());
  const Json& sizes = s.value("sizes", Json::object());
  DialogStyle& st = d.style;
  st.color_dark = colour_of(colours.value("color_dark", Json()), {0.33f, 0.12f, 0.12f, 1});
  st.color_text = colour_of(colours.value("color_text", Json()), {0.21f, 0.56f, 0.6f, 1});
  st.color_accent = colour_of(colours.value("color_accent", Json()), {1, 0.71f, 0, 1});
  st.color_letter = colour_of(colours.value("color_letter", Json()), {0.65f, 0.34f, 0.18f, 1});
  st.color_bonus = colour_of(colours.value("color_bonus", Json()), {1, 0.9f, 0, 1});
  auto size = [&](const char* key, double& out) {
    // A missing or non-numeric size leaves the style's own default in place.
    if (sizes.contains(key) && sizes[key].is_number()) out = sizes[key].get<double>();
  };
  size("size_title", st.size_title);
  size("size_text", st.size_text);
  size("size_small", st.size_small);
  size("size_amount", st.size_amount);
  size("size_caption", st.size_caption);
  size("size_tiny", st.size_tiny);
  size("size_list", st.size_list);
  size("size_label", st.size_label);
  return d;
}

// Screen geometry: the view's middle and the visible screen's width.
struct Geometry {
  // These values hold when there is no runtime to ask.
  double cx = 240, cy = 160, visible_w = 570;
};
Geometry geometry() {
  Geometry g;
  if (auto* rt = game::globals().rt) {
    g.cx = lib_dimensions::center_x();
    g.cy = lib_dimensions::center_y();
    g.visible_w = rt->screen().actual_content_width();
  }
  return g;
}
}  // namespace

const DialogStyle& dialog_style() { return tables().style; }
const Json& dialog_defs() { return tables().table; }
const Json& dialog_def(const std::string& key) {
  // An unknown key gives a reference to this null value, so callers can test is_object without a
  // check for the key.
  static const Json none;
  const Json& t = dialog_defs();
  auto it = t.find(key);
  return it == t.end() ? none : *it;
}

// Looks a text up in the current language and fills in its values. An entry without the
// is_formated mark gets them appended with nothing in between; a marked one has them put in its
// placeholders.
DialogText dialog_text(const std::string& key, const std::vector<std::string>& values) {
  DialogText out;
  const Json& lang = game::globals().curr_lang;
  auto it = lang.is_object() ? lang.find(key) : lang.end();
  if (it == lang.end() || !it->is_object() || !it->contains("text") || !(*it)["text"].is_string()) {
    // A missing text shows its own key, with the values after it: key "score" with the value 3
    // reads "score 3".
    out.text = key;
    for (const auto& v : values) out.text += " " + v;
    return out;
  }
  const Json& entry = *it;
  std::string s = entry["text"].get<std::string>();
  if (entry.contains("size") && entry["size"].is_number()) out.size = entry["size"].get<double>();
  if (utils::is_true(entry, "is_formated")) {
    // Each %s or %d takes the next value; a %% stays a percent sign.
    std::string r;
    std::size_t next = 0;
    // "%d of %d" with the values 2 and 5 gives "2 of 5"; with only the 2 it gives "2 of ", as a
    // placeholder without a value becomes empty. A percent sign before any other character is
    // copied as it is.
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '%' && i + 1 < s.size()) {
        const char c = s[i + 1];
        if (c == '%') {
          r += '%';
          ++i;
          continue;
        }
        if (c == 's' || c == 'd') {
          r += next < values.size() ? values[next++] : std::string();
          ++i;
          continue;
        }
      }
      r += s[i];
    }
    out.text = r;
  } else {
    out.text = s;
    for (const auto& v : values) out.text += v;
  }
  return out;
}

double field_number(const Json& record, const char* key, double fallback) {
  if (!record.is_object()) return fallback;
  auto it = record.find(key);
  return it != record.end() && it->is_number() ? it->get<double>() : fallback;
}

// Finds an item's name in a list of the current language. Arrays count from 1, so index 1 takes
// the first entry and 0 or one past the end gives an empty name. Objects are searched by key,
// where the number 3 becomes "3".
std::string item_display_name(const std::string& name_array, const Json& name_index) {
  const Json& lang = game::globals().curr_lang;
  if (!lang.is_object() || !lang.contains(name_array)) return "";
  const Json& list = lang[name_array];
  const Json* entry = nullptr;
  if (list.is_array() && name_index.is_number_integer()) {
    const long long i = name_index.get<long long>();
    if (i >= 1 && i <= (long long)list.size()) entry = &list[std::size_t(i - 1)];
  } else if (list.is_object()) {
    const std::string key = name_index.is_string() ? name_index.get<std::string>() : name_index.dump();
    if (list.contains(key)) entry = &list[key];
  }
  std::string out;
  if (entry && entry->is_string()) out = entry->get<std::string>();
  else if (entry && entry->is_object()) out = utils::text_field(*entry, "text");
  // Names may hold line breaks made for other layouts; here they must fit on one line.
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

namespace {
// The capital of a letter of the game's languages, whatever the process's locale: the
// towupper of the C locale leaves é, ñ, ü and ç as they are.
std::uint32_t upper_letter(std::uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  // é is 0xE9 and becomes 0xC9, É. The division sign at 0xF7 lies among the letters and has no
  // capital.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;  // à .. þ
  if (cp == 0xFF) return 0x178;                                  // ÿ
  // Latin Extended-A comes in capital and small pairs (œ, ş, ł ...), but for the few letters
  // with no pair.
  if (cp >= 0x100 && cp <= 0x17F && cp != 0x131 && cp != 0x138 && cp != 0x149 && cp != 0x17F) {
    // In most of the block the small letter is the odd one: ş at 0x15F becomes 0x15E. In these two
    // stretches it is the even one: ł at 0x142 becomes 0x141. A capital fails the test and is
    // returned as it is.
    const bool small_even = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    if (small_even ? cp % 2 == 0 : cp % 2 == 1) return cp - 1;
  }
  return cp;
}
}  // namespace

std::string upper_text(const std::string& text) {
  std::string out;
  auto it = text.begin();
  while (it != text.end()) {
    std::uint32_t cp = 0;
    try {
      cp = utf8::next(it, text.end());
    } catch (const utf8::exception&) {
      // At the first malformed byte the capitals stop and the remaining text is added unchanged,
      // so nothing is lost.
      return out + std::string(it, text.end());
    }
    utf8::append(upper_letter(cp), std::back_inserter(out));
  }
  return out;
}

// Follows a single alias: the name it gives is not looked up again.
std::string dialog_font(const std::string& font) {
  const Json& aliases = dialog_def("font_aliases");
  if (aliases.is_object() && aliases.contains(font) && aliases[font].is_string()) return aliases[font].get<std::string>();
  return font;
}

TextPtr new_plain_text(const std::string& text, double size, const engine::display::Color& color, engine::display::Group* parent) {
  auto t = new_text(text, size, parent);
  t->color = color;
  t->align = engine::display::TextAlign::center;
  return t;
}

TextPtr new_dialog_text(const std::string& key, double size, const engine::display::Color& color, engine::display::Group* parent,
                        const std::vector<std::string>& values) {
  auto dt = dialog_text(key, values);
  // A size given with the language's entry wins over the caller's, so a long translation can be
  // set smaller.
  auto t = new_plain_text(dt.text, dt.size.value_or(size), color, parent);
  t->name = key;
  return t;
}

lib_object::GroupPtr new_reward_line(const std::string& currency, double amount, engine::display::Group* parent) {
  // Only these two currencies have a picture and a style here; callers must expect null for
  // another.
  if (currency != "coins" && currency != "diamonds") return nullptr;
  auto g = std::make_shared<engine::display::Group>();
  g->name = "reward_" + currency;
  auto icon = new_image({{"image", "images/interface/ui_mg_big_" + currency + ".png"}, {"width", 20}, {"height", 20}, {"anchor_x", 0}},
                        g.get());
  icon->name = "reward_icon";
  auto t = new_plain_text(utils::number_text(amount), dialog_style().size_amount, dialog_style().color_dark, g.get());
  t->name = "reward_amount";
  t->anchor_x = 0;
  t->align = engine::display::TextAlign::left;
  t->x = 25;
  // Keeps the number behind the shown text, under "last_coins" or "last_diamonds", where
  // paid_amount can read it back.
  t->props["last_" + currency] = amount;
  const double w = 25 + t->width();
  // The icon starts at 0 and the amount at 25, so shifting the group by half its width centres the
  // pair: a text 35 wide makes 60 and puts the group at -30.
  g->x = -w / 2;
  if (parent) parent->insert(g);
  return g;
}

engine::particles::Settings coin_burst_settings(double radius) {
  // Callers choose only the ring's radius; the rest is fixed here, so bursts look alike in each
  // dialog.
  engine::particles::Settings s;
  s.images = {std::string(UI_MG) + "ui_double_coins_particle_1.png"};
  s.width = s.height = 14;
  s.speed = 70;
  s.speed_spread = 130;
  s.speed_change = -1.25;
  s.direction_spread = 360;
  s.weight = 0;
  s.shape = engine::particles::Shape::ring;
  s.radius = radius;
  s.alpha = 0;
  s.alpha_spread = 0.5;
  s.fade_in = 2;
  s.fade_out = -1;
  s.fade_out_delay = 700;
  s.scale = 0.5;
  s.scale_spread = 0.5;
  s.grow = 0.25;
  s.scale_cap = 1;
  s.rotation_spread = 360;
  s.spin = 240;
  s.turns_with_emitter = false;
  s.lifetime = 3000;
  s.remove_outside = false;
  return s;
}

double paid_amount(const TextPtr& text, const char* key) {
  // Missing text, missing key and a non-number all count as nothing paid.
  if (!text || !text->props.is_object() || !text->props.contains(key) || !text->props[key].is_number()) return 0;
  return text->props[key].get<double>();
}

// ---- the frame ----

DialogBody::DialogBody(const std::string& body_name, const Options& o) : options(o) {
  name = body_name;
  box_height = o.height;
  const Geometry geo = geometry();
  // 1. the two layers
  back = add_layer("back");
  back->name = "back";
  front = add_layer(o.front_key);
  front->name = o.front_key;
  // front stands at the middle of the view, so the parts in it are placed relative to the box's
  // centre.
  front->x = geo.cx;
  front->y = geo.cy;
  // 2. the dim over the whole visible screen
  dim = new_image({{"image", std::string(UI_MG) + "ui_mg_bg.png"},
                   {"width", geo.visible_w},
                   {"height", 360},
                   {"x", geo.cx},
                   {"y", geo.cy},
                   {"alpha", 0.5}},
                  back.get());
  dim->name = o.dim_key;
  // The dim must take touches even with no action of its own, or they would reach the game behind.
  dim->is_hit_testable = true;
  window_edges::cover_view(dim);
  items[o.dim_key] = dim;
  if (o.route_parts) listen(dim, o.dim_type);
  // 3. the box, swallowing what lands on it
  box = new_ui_bg_box({{"def_id", "round"}, {"width", o.width}, {"height", o.height}});
  box->name = o.box_key;
  box->props["box_height"] = o.height;
  // Goes in at the bottom of front, so it lies behind the title, lines and buttons.
  front->insert(0, box);
  items[o.box_key] = box;
  // An empty type means the part takes a touch and does nothing with it.
  if (o.route_parts) listen(box, "");
}

TextPtr DialogBody::add_title(const std::string& key, std::optional<double> y, const std::vector<std::string>& values) {
  auto t = new_dialog_text(key, dialog_style().size_title, dialog_style().color_text, front.get(), values);
  t->name = "title";
  t->y = y.value_or(top() + 25);
  items["title"] = t;
  return t;
}

NodePtr DialogBody::add_line(double y, double width) {
  auto line = new_image({{"image", std::string(UI_MG) + "ui_mg_line.png"}, {"width", width}, {"height", 1}, {"y", y}}, front.get());
  line->name = "line";
  items["line"] = line;
  return line;
}

NodePtr DialogBody::add_exit_button(double inset) {
  auto b = new_image({{"image", std::string(UI_MG) + "ui_mg_cancel.png"},
                      {"width", 27},
                      {"height", 27},
                      {"x", half_width() - inset - 13.5},
                      {"y", top() + inset + 13.5}},
                     nullptr);
  return add_part("exit_button", b, "exit");
}

// Registers a part under its key and makes it touchable. A part that already has a parent stays
// there; a loose one goes into front. With an empty type it only swallows touches and gets no
// entry among the actions.
NodePtr DialogBody::add_part(const std::string& key, const NodePtr& part, const std::string& type) {
  if (!part) return part;
  part->name = key;
  if (!part->parent()) front->insert(part);
  items[key] = part;
  listen(part, type);
  if (!type.empty()) {
    data["buttons"][key] = true;
    std::weak_ptr<Node> wp = part;
    // Runs the same act as a tap, by key and without a finger, so the mark and the tap guard in
    // touch play no role. The weak pointer keeps the action from holding the part alive.
    actions_[key] = [this, type, wp] {
      if (auto p = wp.lock()) act(type, p);
    };
  }
  return part;
}

void DialogBody::listen(const NodePtr& part, const std::string& type) {
  if (!part) return;
  // A part listens once; listening again only changes its type.
  const bool listening = part->props.is_object() && part->props.contains("type");
  part->props["type"] = type;
  if (listening) return;
  // Parts are listened to from the constructor on, before the dialog has its owner: the
  // token tells whether the dialog is still there.
  std::weak_ptr<int> life = life_;
  std::weak_ptr<Node> wp = part;
  part->add_touch_listener([this, life, wp](const engine::TouchEvent& e) {
    auto p = wp.lock();
    // When the dialog is gone or closing, the touch is still taken, so it does not fall through to
    // what lies behind.
    if (life.expired() || !p || destroyed()) return true;
    // The type is read at each touch, so a type changed later works without a new listener.
    return touch(p, utils::text_field(p->props, "type"), e);
  });
}

// Makes each visible text fit between the box's edges, going down through nested groups. It
// measures positions on screen, so front must still be at full scale when it runs.
void DialogBody::fit_texts() {
  if (!front) return;
  constexpr double margin = 10, gap = 3;
  double ox = 0, oy = 0;
  front->local_to_content(0, 0, ox, oy);
  const double left = ox - half_width() + margin, right = ox + half_width() - margin;
  std::optional<engine::display::Node::Bounds> close_button;
  if (auto it = items.find("exit_button"); it != items.end() && it->second) close_button = it->second->content_bounds();
  std::function<void(const engine::display::Group&)> walk = [&](const engine::display::Group& g) {
    for (const auto& c : g.children()) {
      if (!c->is_visible) continue;
      if (c->is_group()) {
        walk(static_cast<const engine::display::Group&>(*c));
        continue;
      }
      if (c->kind() != engine::display::NodeKind::text) continue;
      auto& t = static_cast<engine::display::Text&>(*c);
      auto b = t.content_bounds();
      const double centre = (b.x_min + b.x_max) / 2;
      double hi = right;
      // Only a text level with the exit button has to stop short of it; texts above or below may
      // use the full width.
      if (close_button && b.y_max > close_button->y_min && b.y_min < close_button->y_max) hi = std::min(hi, close_button->x_min - gap);
      // The text keeps its centre, so the nearer edge limits both sides: between 100 and 380, a
      // text centred at 200 has 100 to its left and 180 to its right, and so gets 200.
      const double room = 2 * std::min(centre - left, hi - centre);
      if (room <= 0 || b.x_max - b.x_min <= room + 0.01) continue;
      const bool words = t.text.find(' ') != std::string::npos && t.text.find('\n') == std::string::npos;
      // A text a little too wide shrinks; one far too wide wraps (a wrapped line may reach the
      // text below it, a slightly smaller one cannot).
      if (words && t.wrap_width == 0 && room < 0.8 * (b.x_max - b.x_min)) {
        const double scale = std::max(1e-6, std::abs(t.x_scale));
        // The wrap width is in the text's own units, before scaling, hence the division by its
        // scale.
        t.wrap_width = room / scale;
        t.align = engine::display::TextAlign::center;
        // A title keeps to two lines above its rule line: smaller, with longer lines. The lines
        // are tried a little narrower than drawn, since a small font's letters round wider.
        if (t.name == "title") {
          const double line = (b.y_max - b.y_min) / std::max(1e-6, std::abs(t.y_scale));
          auto two_lines = [&] {
            const double drawn = t.wrap_width;
            t.wrap_width = 0.88 * drawn;
            // Two and a half line heights lie between two lines and three, which leaves room for
            // line spacing.
            const bool fits = t.height() <= 2.5 * line;
            t.wrap_width = drawn;
            return fits;
          };
          // Each round takes another twentieth off the size and widens the wrap to match: at 0.95
          // the lines may be 1/0.95 as long in the text's own units. It gives up near 0.55, even
          // if three lines remain.
          for (double s = 1; s > 0.55 && !two_lines(); s -= 0.05) {
            t.wrap_width = room / (scale * (s - 0.05));
            // copysign keeps a mirrored text mirrored while its size changes.
            t.x_scale = std::copysign(scale * (s - 0.05), t.x_scale);
            t.y_scale = std::copysign(scale * (s - 0.05), t.y_scale);
          }
        }
      }
      fit_width(c, room);
    }
  };
  walk(*front);
}

// Call once the parts are in. The texts are fitted first because front is then scaled to 0, where
// nothing can be measured.
void DialogBody::start() {
  fit_texts();
  hold_taps(*this);
  if (!options.bounce_in) return;
  // No part acts until the bounce has ended; its three steps take 120, 80 and 50, 250 together,
  // and its callback then clears the flag.
  is_touch = true;
  if (dim) {
    dim->alpha = 0.1;
    lib_object::set_tween_slot(*dim, "transition", lib_object::tweens().to(dim, {{"alpha", 0.5}}, engine::tween::Params(150)));
  }
  front->x_scale = front->y_scale = 0;
  ui_effects::BounceParams p;
  p.name = "transition";
  p.scales = {1.1, 0.95, 1};
  p.times = {120, 80, 50};
  p.start_scale_x = p.start_scale_y = 0;
  p.callback = guard([this] { is_touch = false; });
  ui_effects::bounce(front, p);
}

// Always answers true, so no touch on a dialog part goes further. A finger that begins on one part
// and ends on another triggers neither, since the mark names the first.
bool DialogBody::touch(const NodePtr& part, const std::string& type, const engine::TouchEvent& e) {
  using engine::TouchPhase;
  // A part acts on the end of a touch that began on it once the dialog was there to be seen:
  // never for a finger that was already down, nor in the tap guard's first moments.
  if (e.phase == TouchPhase::began) {
    marked_ = is_touch || taps_held(part ? *part : static_cast<Node&>(*this)) ? nullptr : part;
    return true;
  }
  if (e.phase != TouchPhase::ended || is_touch || type.empty()) return true;
  const bool marked = marked_ == part;
  // Cleared before act runs, so one press cannot count twice.
  marked_ = nullptr;
  if (!marked) return true;
  act(type, part, e);
  return true;
}

void DialogBody::act(const std::string& type, const NodePtr& part, const engine::TouchEvent& e) {
  // With this option the first action shuts out further taps until is_touch is cleared again.
  if (options.guard_every_action) is_touch = true;
  if (type == "bg") {
    // The callback is copied first, so it stays whole even if running it replaces or destroys the
    // original.
    auto answer = declined;
    if (answer) answer();
    close();
    return;
  }
  if (type == "exit") {
    is_touch = true;
    // The refusal is reported once, either before the exit button's bounce or after it, as the
    // option says; the dialog closes after the bounce in both cases.
    const bool early = options.answer_before_bounce;
    if (early && declined) declined();
    bounce_button(part, guard([this, early] {
      auto answer = declined;
      if (answer && !early) answer();
      close();
    }));
    return;
  }
  if (on_action) {
    // Copied for the same reason: the owner may close the dialog from inside its action.
    auto fn = on_action;
    fn(type, part, e);
  }
}

bool DialogBody::is_open() const {
  auto h = main_interface();
  return h && h->popup().get() == this;
}

void DialogBody::close() {
  auto h = main_interface();
  // Checks that the HUD's popup is still this dialog: an answer may already have opened another
  // one, which must not be destroyed in its place. This dialog may be gone after the call, so
  // callers do nothing more with it.
  if (h && h->popup().get() == this) h->destroy_popup();
}

}  // namespace game::home_lib_interface
