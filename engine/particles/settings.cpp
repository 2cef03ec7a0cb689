#include "engine/particles/settings.hpp"

#include <functional>

#include "engine/core/log.hpp"

namespace engine::particles {
namespace {

const log::Logger logger{"PARTICLES"};

struct Entry {
  std::string name;
  std::function<bool(Settings&, const Json&)> set;
  std::function<Json(const Settings&)> get;
};

Entry number(const char* name, double Settings::*field) {
  return {name,
          [field](Settings& s, const Json& v) {
            if (!v.is_number()) return false;
            s.*field = v.get<double>();
            return true;
          },
          [field](const Settings& s) { return Json(s.*field); }};
}

Entry flag(const char* name, bool Settings::*field) {
  return {name,
          [field](Settings& s, const Json& v) {
            if (v.is_boolean()) s.*field = v.get<bool>();
            else if (v.is_number()) s.*field = v.get<double>() != 0;
            else return false;
            return true;
          },
          [field](const Settings& s) { return Json(s.*field); }};
}

Entry texts(const char* name, std::vector<std::string> Settings::*field) {
  return {name,
          [field](Settings& s, const Json& v) {
            std::vector<std::string> out;
            if (v.is_string()) {
              out.push_back(v.get<std::string>());
            } else if (v.is_array()) {
              for (const auto& e : v) {
                if (!e.is_string()) return false;
                out.push_back(e.get<std::string>());
              }
            } else {
              return false;
            }
            s.*field = std::move(out);
            return true;
          },
          [field](const Settings& s) { return Json(s.*field); }};
}

bool parse_color(const Json& v, display::Color& c) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  for (const auto& e : v)
    if (!e.is_number()) return false;
  c.r = v[0].get<float>();
  c.g = v[1].get<float>();
  c.b = v[2].get<float>();
  c.a = v.size() == 4 ? v[3].get<float>() : 1.0f;
  return true;
}

Json color_json(const display::Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

const char* blend_name(display::BlendMode b) {
  switch (b) {
    case display::BlendMode::add: return "add";
    case display::BlendMode::multiply: return "multiply";
    case display::BlendMode::screen: return "screen";
    default: return "normal";
  }
}

const std::vector<Entry>& entries() {
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t;
    t.push_back(texts("images", &Settings::images));
    t.push_back({"sheet",
                 [](Settings& s, const Json& v) {
                   if (!v.is_string()) return false;
                   s.sheet = v.get<std::string>();
                   return true;
                 },
                 [](const Settings& s) { return Json(s.sheet); }});
    t.push_back({"sheet_frames",
                 [](Settings& s, const Json& v) {
                   if (!v.is_array()) return false;
                   std::vector<SheetFrame> out;
                   for (const auto& f : v) {
                     if (!f.is_array() || f.size() != 4) return false;
                     for (const auto& e : f)
                       if (!e.is_number()) return false;
                     out.push_back({f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()});
                   }
                   s.sheet_frames = std::move(out);
                   return true;
                 },
                 [](const Settings& s) {
                   Json a = Json::array();
                   for (const auto& f : s.sheet_frames) a.push_back({f.x, f.y, f.w, f.h});
                   return a;
                 }});
    t.push_back({"frames",
                 [](Settings& s, const Json& v) {
                   if (!v.is_array()) return false;
                   std::vector<int> out;
                   for (const auto& e : v) {
                     if (!e.is_number_integer()) return false;
                     out.push_back(e.get<int>());
                   }
                   s.frames = std::move(out);
                   return true;
                 },
                 [](const Settings& s) { return Json(s.frames); }});
    t.push_back(number("width", &Settings::width));
    t.push_back(number("height", &Settings::height));
    t.push_back(number("lifetime", &Settings::lifetime));
    t.push_back(number("lifetime_spread", &Settings::lifetime_spread));
    t.push_back(number("speed", &Settings::speed));
    t.push_back(number("speed_spread", &Settings::speed_spread));
    t.push_back(number("speed_change", &Settings::speed_change));
    t.push_back(number("direction_spread", &Settings::direction_spread));
    t.push_back(number("weight", &Settings::weight));
    t.push_back(number("rotation", &Settings::rotation));
    t.push_back(number("rotation_spread", &Settings::rotation_spread));
    t.push_back(flag("turns_with_emitter", &Settings::turns_with_emitter));
    t.push_back(number("spin", &Settings::spin));
    t.push_back(number("spin_spread", &Settings::spin_spread));
    t.push_back(flag("faces_motion", &Settings::faces_motion));
    t.push_back(flag("faces_away", &Settings::faces_away));
    t.push_back(number("alpha", &Settings::alpha));
    t.push_back(number("alpha_spread", &Settings::alpha_spread));
    t.push_back(number("alpha_cap", &Settings::alpha_cap));
    t.push_back(number("fade_in", &Settings::fade_in));
    t.push_back(number("fade_out", &Settings::fade_out));
    t.push_back(number("fade_out_delay", &Settings::fade_out_delay));
    t.push_back(number("scale", &Settings::scale));
    t.push_back(number("scale_spread", &Settings::scale_spread));
    t.push_back(number("grow", &Settings::grow));
    t.push_back(number("scale_cap", &Settings::scale_cap));
    t.push_back(number("shrink", &Settings::shrink));
    t.push_back(number("shrink_delay", &Settings::shrink_delay));
    t.push_back({"shape",
                 [](Settings& s, const Json& v) { return v.is_string() && parse_shape(v.get<std::string>(), s.shape); },
                 [](const Settings& s) { return Json(to_string(s.shape)); }});
    t.push_back(number("radius", &Settings::radius));
    t.push_back(number("emission_width", &Settings::emission_width));
    t.push_back(number("emission_height", &Settings::emission_height));
    t.push_back({"blend",
                 [](Settings& s, const Json& v) {
                   display::BlendMode b;
                   if (!v.is_string() || !display::parse_blend_mode(v.get<std::string>(), b) ||
                       b == display::BlendMode::erase)
                     return false;
                   s.blend = b;
                   return true;
                 },
                 [](const Settings& s) { return Json(blend_name(s.blend)); }});
    t.push_back({"tint", [](Settings& s, const Json& v) { return parse_color(v, s.tint); },
                 [](const Settings& s) { return color_json(s.tint); }});
    t.push_back({"tint_end",
                 [](Settings& s, const Json& v) {
                   if (v.is_null()) {
                     s.tint_end.reset();
                     return true;
                   }
                   display::Color c;
                   if (!parse_color(v, c)) return false;
                   s.tint_end = c;
                   return true;
                 },
                 [](const Settings& s) { return s.tint_end ? color_json(*s.tint_end) : Json(nullptr); }});
    t.push_back({"area",
                 [](Settings& s, const Json& v) {
                   if (v.is_null()) {
                     s.area.reset();
                     return true;
                   }
                   if (!v.is_array() || v.size() != 4) return false;
                   for (const auto& e : v)
                     if (!e.is_number()) return false;
                   s.area = Area{v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()};
                   return true;
                 },
                 [](const Settings& s) {
                   return s.area ? Json::array({s.area->left, s.area->top, s.area->right, s.area->bottom}) : Json(nullptr);
                 }});
    t.push_back(flag("remove_outside", &Settings::remove_outside));
    t.push_back(flag("bounce_x", &Settings::bounce_x));
    t.push_back(flag("bounce_y", &Settings::bounce_y));
    t.push_back(number("bounciness", &Settings::bounciness));
    t.push_back(texts("sounds", &Settings::sounds));
    return t;
  }();
  return table;
}

const Entry* find_entry(const std::string& name) {
  for (const auto& e : entries())
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace

bool parse_shape(const std::string& n, Shape& out) {
  if (n == "point") out = Shape::point;
  else if (n == "line") out = Shape::line;
  else if (n == "rect") out = Shape::rect;
  else if (n == "disc") out = Shape::disc;
  else if (n == "ring") out = Shape::ring;
  else return false;
  return true;
}

const char* to_string(Shape s) {
  switch (s) {
    case Shape::point: return "point";
    case Shape::line: return "line";
    case Shape::rect: return "rect";
    case Shape::disc: return "disc";
    case Shape::ring: return "ring";
  }
  return "point";
}

bool set_setting(Settings& s, const std::string& name, const Json& value) {
  const Entry* e = find_entry(name);
  if (!e) {
    logger.always("unknown particle setting \"" + name + "\" ignored");
    return false;
  }
  if (!e->set(s, value)) {
    logger.always("particle setting \"" + name + "\" refused the value " + value.dump());
    return false;
  }
  return true;
}

std::optional<Json> get_setting(const Settings& s, const std::string& name) {
  const Entry* e = find_entry(name);
  if (!e) return std::nullopt;
  return e->get(s);
}

const std::vector<std::string>& setting_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& e : entries()) n.push_back(e.name);
    return n;
  }();
  return names;
}

}  // namespace engine::particles
