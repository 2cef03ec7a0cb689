// The utility table's small helpers: base64, random draws with exclusions, list and colour
// conversions, safe-area insets, text fitting, masks, the image variant, loading
// indicators, and the debug printer of tables.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <openssl/evp.h>
#include <utf8.h>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::utils {
namespace {

// The callers count on both ends being possible results. Without a runtime the answer is fixed at
// low, so random_sign, for one, then gives 1.
long long draw(long long low, long long high) {
  Globals& g = globals();
  if (!g.rt) return low;
  return g.rt->random()(low, high);
}

// The text is the address of this very Json value: an equal copy prints differently, and the text
// means nothing in another run.
std::string identity_text(const Json& v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "table: %p", static_cast<const void*>(&v));
  return buf;
}

void print_line(const std::string& line) { engine::log::always("UTILS", line); }

// The depth of the outermost table is 1, and a max_depth of zero or less sets no limit. With
// max_depth 1, nested tables are printed as their identity text and not opened.
void print_table(const Json& table, const std::string& indent, int max_depth, int depth) {
  auto entry = [&](const std::string& key, const Json& v) {
    // This test comes before the one for nested values, so a secret key hides everything below it
    // as well.
    if (settings::is_secret(key)) {
      print_line(indent + "[" + key + "] => (hidden)");
    } else if (v.is_structured() && (max_depth <= 0 || depth < max_depth)) {
      print_line(indent + "[" + key + "] => " + identity_text(v) + " {");
      print_table(v, indent + "    ", max_depth, depth + 1);
      print_line(indent + "}");
    } else {
      print_line(indent + "[" + key + "] => " + to_text(v));
    }
  };
  if (table.is_array()) {
    // List positions are printed from 1, not from 0.
    for (std::size_t i = 0; i < table.size(); ++i) entry(std::to_string(i + 1), table[i]);
  } else {
    for (auto it = table.begin(); it != table.end(); ++it) entry(it.key(), it.value());
  }
}

double origin_x() { return lib_overlay::screen_origin_x(); }
double origin_y() { return lib_overlay::screen_origin_y(); }

}  // namespace

std::string number_text(double value) {
  char buf[48];
  // Up to 14 significant digits without trailing zeros: 3.0 gives "3" and 0.25 gives "0.25".
  std::snprintf(buf, sizeof buf, "%.14g", value);
  return buf;
}

// Strings come back without quotes and null as "nil". Lists and objects give only their identity
// text, never their content.
std::string to_text(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string: return v.get<std::string>();
    case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case Json::value_t::null: return "nil";
    case Json::value_t::number_integer: return std::to_string(v.get<long long>());
    case Json::value_t::number_unsigned: return std::to_string(v.get<unsigned long long>());
    case Json::value_t::number_float: return number_text(v.get<double>());
    default: return identity_text(v);
  }
}

// A value of another type counts as absent: the number 5 under the key gives the fallback, not
// "5".
std::string text_field(const Json& table, const std::string& key, const std::string& fallback) {
  if (!table.is_object()) return fallback;
  auto it = table.find(key);
  return it != table.end() && it->is_string() ? it->get<std::string>() : fallback;
}

double number_field(const Json& table, const std::string& key, double fallback) {
  if (!table.is_object()) return fallback;
  auto it = table.find(key);
  return it != table.end() && it->is_number() ? it->get<double>() : fallback;
}

double number_at(const Json& table, const std::string& key, std::size_t i, double fallback) {
  if (!table.is_object()) return fallback;
  auto it = table.find(key);
  // The size is tested before the element is touched, because indexing a const list past its end
  // is undefined. The index i counts from 0.
  if (it == table.end() || !it->is_array() || it->size() <= i || !(*it)[i].is_number()) return fallback;
  return (*it)[i].get<double>();
}

bool is_true(const Json& table, const std::string& key) {
  if (!table.is_object()) return false;
  auto it = table.find(key);
  // Only the boolean true counts; the number 1 and the string "true" do not.
  return it != table.end() && *it == true;
}

void debug_print(const std::string& prefix, const std::string& message, bool with_time) {
  Globals& g = globals();
  if (!settings::flag(g.zerilo_settings, "debug")) return;
  if (!with_time) return engine::log::always(prefix, message);
  // Whole seconds keep the stamp short, and a present-day clock value of ten digits fits the 14
  // that number_text prints.
  double secs = g.rt ? std::floor(g.rt->device_clock().seconds()) : 0;
  engine::log::always(prefix + " (" + number_text(secs) + ")", message);
}

void debug_line(const std::string& message) { debug_print("UTILS", "\t" + message, true); }

std::string base64_encode(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Four characters for each started group of three bytes, plus one for the zero byte that
  // EVP_EncodeBlock writes at the end. Four bytes make two groups, so 8 + 1. The returned count
  // leaves the zero out, and the resize below drops it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? std::size_t(n) : 0);
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  // Line breaks and blanks are allowed between groups; anything else outside the alphabet
  // or an incomplete last group makes the text unreadable.
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ' && c != '\t') clean += c;
  if (clean.empty()) return std::string();
  // The decoder takes its length as an int, hence the upper limit. From here on the text has at
  // least four characters, so looking at the last two is valid.
  if (clean.size() % 4 != 0 || clean.size() > std::size_t(std::numeric_limits<int>::max())) return std::nullopt;
  std::string out(clean.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) return std::nullopt;
  // The block decoder counts the padding as bytes; "=" may only end the text.
  std::size_t pad = 0;
  if (clean.back() == '=') pad = clean[clean.size() - 2] == '=' ? 2 : 1;
  // Without any "=" find gives npos, which is never below the limit. "QQ==" passes with pad 2 and
  // keeps 3 - 2 = 1 byte; in "QQ==QQ==" the first "=" is at 2, below 6, so it is refused.
  if (clean.find('=') < clean.size() - pad) return std::nullopt;
  out.resize(std::size_t(n) - pad);
  return out;
}

// 1 to 50 give 1 and 51 to 100 give -1, so both signs have 50 of the 100 values.
int random_sign() { return draw(1, 100) <= 50 ? 1 : -1; }

// Draws again until the value differs from the excluded one, which leaves the other values equally
// likely. A range of one value returns that value even if it is the excluded one.
long long different_random(long long low, long long high, long long excluded) {
  if (low == high) return low;  // nothing else to draw; no caller passes such a range
  for (;;) {
    long long v = draw(low, high);
    if (v != excluded) return v;
  }
}
// With two arguments the first is the upper end, not the lower; the range starts at 1.
long long different_random(long long max, long long excluded) { return different_random(1, max, excluded); }
// The excluded 0 lies outside 1 to max, so nothing is really excluded.
long long different_random(long long max) { return different_random(1, max, 0); }

Json& shuffle_array(Json& list) {
  if (!list.is_array()) return list;
  // Walks from the end and swaps position i with one drawn from 1 to i, itself included, so each
  // element may also stay in place. The list is changed in place; with fewer than two elements the
  // loop does not run.
  for (std::size_t i = list.size(); i >= 2; --i) {
    auto j = static_cast<std::size_t>(draw(1, static_cast<long long>(i)));
    std::swap(list[i - 1], list[j - 1]);
  }
  return list;
}

// Null is never found, even in a list that holds one. For an object the values are searched, not
// the keys.
bool in_array(const Json& value, const Json& list) {
  if (value.is_null() || !list.is_structured()) return false;
  for (const auto& e : list)
    if (e == value) return true;
  return false;
}

// Zero counts as positive.
int get_direction(double value) { return value < 0 ? -1 : 1; }

// Hours are not wrapped into days: 90061 gives "25:01:01". Negative input gives "0:00:00".
std::string formatTime(long long seconds) {
  if (seconds < 0) seconds = 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return buf;
}

// The offset from UTC in seconds, positive to the east. mktime reads the UTC fields as local time:
// in a zone two hours ahead, 12:00 UTC is taken for 12:00 local, which is 10:00 UTC, and the
// difference is 7200.
long long get_timezone() {
  Globals& g = globals();
  std::time_t now = g.rt ? static_cast<std::time_t>(g.rt->device_clock().seconds()) : std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // Makes mktime read the fields as standard time, so the result does not include the summer hour.
  utc.tm_isdst = 0;
  return static_cast<long long>(now) - static_cast<long long>(std::mktime(&utc));
}

// Scales 0..255 to 0..1 without clamping. Channels that are missing or not numbers stay at 1, so
// [255, 51] gives {1, 0.2, 1, 1}.
std::array<double, 4> rgb2kel(const Json& colour) {
  std::array<double, 4> out{1, 1, 1, 1};
  if (!colour.is_array()) return out;
  for (std::size_t i = 0; i < 4 && i < colour.size(); ++i)
    if (colour[i].is_number()) out[i] = colour[i].get<double>() / 255.0;
  return out;
}

SuffixInfo getSuffix() {
  Globals& g = globals();
  double pixels_per_unit = g.rt ? g.rt->screen().scale() : 1.0;
  // Rounding to ten decimals removes floating-point noise, so a scale a hair below 1.75 still
  // passes the limit below.
  double scale = std::round(pixels_per_unit * 1e10) / 1e10;
  if (scale >= 1.75) return {"-hd", 0.5, scale};
  return {"", 1, scale};
}

std::string get_sfx_suffix() {
  return text_field(globals().zerilo_settings, "targetPlatform") == "itunes" ? ".caf" : ".ogg";
}

bool set_thumb_mask(engine::display::Node* object, const std::string& mask_name, const Json& options) {
  if (!object) {
    debug_line("ERROR: no masked object");
    return false;
  }
  if (mask_name.empty()) {
    debug_line("ERROR: no mask name");
    return false;
  }
  auto num = [&](const char* key, double fallback) {
    auto it = options.find(key);
    return it != options.end() && it->is_number() ? it->get<double>() : fallback;
  };
  // scale_x and scale_y win over the common scale, which wins over 1.
  double sx = num("scale_x", num("scale", 1));
  double sy = num("scale_y", num("scale", 1));
  // The high-resolution mask is twice the size, so it is drawn at half its scale.
  const bool hd = globals().suffix == "-hd";
  const double f = hd ? 0.5 : 1.0;
  object->set_mask("");
  object->set_mask(mask_name + (hd ? "-hd.png" : ".png"));
  object->mask->x_scale = sx * f;
  object->mask->y_scale = sy * f;
  object->mask->x = num("offset_x", 0);
  object->mask->y = num("offset_y", 0);
  // Holds only the factor of the mask file, without the scale from the options.
  object->props["original_scale"] = f;
  return true;
}

// Answers true whenever it cannot judge: no object, no numeric position, or bounds that are
// inverted. Points on the edge count as inside.
bool is_within_bounds(const std::shared_ptr<engine::display::Node>& object, const Json& event) {
  if (!object || !event.is_object()) return true;
  const Json* x = event.contains("x") ? &event["x"] : nullptr;
  const Json* y = event.contains("y") ? &event["y"] : nullptr;
  if (!x || !y || !x->is_number() || !y->is_number()) return true;
  const auto b = object->content_bounds();
  if (b.x_max < b.x_min || b.y_max < b.y_min) return true;
  const double ex = x->get<double>(), ey = y->get<double>();
  return ex >= b.x_min && ex <= b.x_max && ey >= b.y_min && ey <= b.y_max;
}

void set_max_width(engine::display::Node& object, double max_width) {
  double w = object.width();
  // Only shrinks: a width of 200 with a limit of 150 sets both scales to 0.75, and a narrower
  // object keeps its own. The test for w > 0 keeps a negative limit from leading to a division by
  // zero.
  if (w > max_width && w > 0) {
    object.x_scale = object.y_scale = max_width / w;
  }
}

// Returns the shortened text and moves only the object's x; setting the text is left to the
// caller. The x is taken as the middle of the text. At x 100 and width 80 the edges are 60 and
// 140; cut down to 50, left alignment puts x at 85 and right alignment at 115.
std::string trim_new_text(engine::display::Node& object, const std::string& text,
                          const std::function<double(const std::string&)>& measure, const Json& options) {
  double width = number_field(options, "width");
  std::string suffix = text_field(options, "suffix");
  std::string align = text_field(options, "align", "left");
  double x = object.x;
  double w = measure(text);
  double left = x - w / 2, right = x + w / 2;
  std::string t = text;
  int cuts = 0;
  while (measure(t) > width && !t.empty() && cuts < 101) {
    auto end = t.end();
    auto it = end;
    // Steps back over a whole UTF-8 character, so a cut never leaves half of one. The unchecked
    // variant relies on the text being valid UTF-8.
    utf8::unchecked::prior(it);
    t.erase(it, end);
    double nw = measure(t);
    if (align == "center") object.x = x;
    else if (align == "right") object.x = right - nw / 2;
    else object.x = left + nw / 2;
    ++cuts;
  }
  if (cuts > 0) t += suffix;
  return t;
}

// The larger inset of the two opposite sides, so that a layout using it on both stays centred. Any
// orientation but "portrait" uses left and right, and a negative inset counts as 0.
double get_safe_offset(const std::optional<std::string>& orientation) {
  const DeviceInfo& d = globals().device;
  double v = orientation && *orientation == "portrait" ? std::max(d.inset_top, d.inset_bottom)
                                                         : std::max(d.inset_left, d.inset_right);
  return std::max(v, 0.0);
}
double get_left_safe_offset() { return std::max(globals().device.inset_left, 0.0); }
double get_right_safe_offset() { return std::max(globals().device.inset_right, 0.0); }

double get_safe_width() {
  Globals& g = globals();
  double visible = g.rt ? g.rt->screen().actual_content_width() : 480;
  // Taken off on both sides: 480 visible with an offset of 44 leaves 392.
  return visible - 2 * get_safe_offset();
}
double get_safe_origin() { return origin_x() + get_safe_offset(); }

// Shifts y by the screen's origin and, while ads are shown, further by ads_offset. calcYBottom
// takes the origin off instead and ignores the ads.
double calcY(double y) {
  double v = y + origin_y();
  if (settings::flag("showAds")) v += settings::number("ads_offset");
  return v;
}
double calcYBottom(double y) { return y - origin_y(); }

void show_loading(bool on) {
  Globals& g = globals();
  // The old label goes first in either case, so repeated calls with true leave one label, and a
  // call with false when none is shown does nothing.
  if (g.utils.loading_img) {
    g.utils.loading_img->remove_self();
    g.utils.loading_img.reset();
  }
  if (!on) return;
  auto label = std::make_shared<engine::display::Text>(languages::get_text("intf_loading"), "FredokaOne-Regular", 22);
  label->name = "loading_img";
  if (g.rt) {
    label->x = lib_dimensions::center_x();
    label->y = lib_dimensions::center_y();
  }
  if (g.stage) g.stage->insert(label);
  g.utils.loading_img = label;
}

// Only records the wish in the shared state; nothing is drawn here.
void loading_screen(bool on) { globals().utils.activity_indicator = on; }

void print_r(const Json& value, const std::string& prefix, int max_depth) {
  if (!settings::flag("debug")) return;
  // A prefix also adds four blanks of indent; an empty one adds nothing.
  std::string indent = prefix.empty() ? "" : prefix + "    ";
  if (!value.is_structured()) {
    print_line(indent + to_text(value));
    return;
  }
  print_table(value, indent, max_depth, 1);
}

}  // namespace game::utils
